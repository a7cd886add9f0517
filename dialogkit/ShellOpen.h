#pragma once
#include <functional>
#include <string>

// Opens a file or folder with the desktop's default handler ("open" verb) without waiting for it.
// When no program opens it (the opener cannot start, or ends in failure), `failed` runs later on
// the UI thread. `maximised` is a wish the desktop's opener has no way to pass on. UI thread.
void ShellOpen(const std::string& path, bool maximised, std::function<void()> failed);
// ShellOpen that tells a failure: the line "Failed to open the file <path>." goes to the log
// installed below and into a message box.
void ShellOpenOrTell(const std::string& path, bool maximised = false);

// Where ShellOpenOrTell logs its failures (the program's log); an empty function logs nothing.
void SetShellOpenLog(std::function<void(const std::string& line)> log);

// Tests replace the desktop with `opener`, which answers whether a program opened the path; an
// empty function restores the desktop.
using ShellOpener = std::function<bool(const std::string& path, bool maximised)>;
void SetShellOpenerForTest(ShellOpener opener);

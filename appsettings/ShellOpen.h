#pragma once
#include <functional>
#include <string>

// Opens a file or folder with the desktop's default handler ("open" verb); false when it could
// not be handed over. `maximised` is a wish the desktop may ignore.
bool ShellOpen(const std::string& path, bool maximised = false);

// Tests replace the desktop with `opener`; an empty function restores it.
using ShellOpener = std::function<bool(const std::string& path, bool maximised)>;
void SetShellOpenerForTest(ShellOpener opener);

#pragma once
#include <optional>
#include <string>
#include <vector>

// Starting other programs without a shell and without waiting for them. Children are reaped at
// the next call. Any thread.

// Splits a parameter text into arguments at blanks; double quotes group blanks into one argument
// and are removed ("" gives an empty argument).
std::vector<std::string> SplitArguments(const std::string& text);

// Runs `program` (searched in PATH when it holds no "/") with `parameters` split as above; true
// when it started.
bool RunProgram(const std::string& program, const std::string& parameters);

// Opens a URL or file with the desktop's handler (xdg-open); true when the opener started.
bool OpenWithShell(const std::string& target);

// Starts the desktop's handler for `target` like OpenWithShell; the opener's process id, or -1 when
// it did not start.
int StartShellOpen(const std::string& target);
// How a child started here ended: nullopt while it runs (or when it is not ours); true when it
// ended with status 0. The answer about an ended child is given once.
std::optional<bool> ChildSucceeded(int pid);

#pragma once
#include <string>

// The program folder, with a trailing '/': the running executable's folder, or the value of the
// override variable (KELVANE_PROGRAM_DIR for kelvane, KELVIEW_PROGRAM_DIR for kelview) when set.
// SetProgramDirVariable picks which variable applies; call it first thing in main.
void SetProgramDirVariable(const std::string& name);
std::string ProgramDir();
// Full path of the running executable.
std::string ProgramFile();

#pragma once
#include <string>

// The autostart entry in place of the registry's Run value: an XDG autostart file
// $XDG_CONFIG_HOME/autostart/<name>.desktop (else ~/.config/autostart/) that runs `command`.
bool SetAutoRun(const std::string& command, const std::string& name);
bool ClearAutoRun(const std::string& name);
std::string AutoRunFilePath(const std::string& name);

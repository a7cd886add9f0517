#pragma once

class CSysDataStore;

// Writes SysData.dat; when that fails, tells the user which file could not be written.
// Returns whether the file was written.
[[nodiscard]] bool SaveSettingsFile(CSysDataStore& store);

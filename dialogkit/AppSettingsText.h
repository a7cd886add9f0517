#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// Title of every message box of the settings dialogs and file tools.
inline constexpr const char* kSettingsBoxTitle = "Quarvel Webcam Message";

// The whole text as a signed decimal int32 (surrounding blanks allowed); nothing for an empty
// text, any other character or a value outside int32.
std::optional<int32_t> ReadInt32(const QString& text);

#pragma once
#include <cstdint>
#include <string>

// "Thu, 01 Jan 1970 00:00:00 GMT": UTC, English names whatever the locale.
std::string FormatHttpTime(int64_t secondsSince1970);
// A stamped log line: local "YYYY-MM-DD HH:MM:SS", "|" and the text.
std::string StampLogLine(int64_t secondsSince1970, const std::string& text);

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/media/WritableFile.h"

// The security key file the remote client needs: "Lookwright-" and the 128 key bytes, nothing after.
inline constexpr const char* kSecurityKeyFileName = "lookwright.key";
inline constexpr const char* kSecurityKeyPrefix = "Lookwright-";
inline constexpr size_t kSecurityKeyBytes = 128;

// Fills `key` from the system's random source; false when it gave fewer bytes.
bool MakeSecurityKey(uint8_t (&key)[kSecurityKeyBytes]);

// Writes the file whole or not at all: beside it first, every byte and the close checked, then
// renamed over `path`. On false the file at `path` is as it was.
bool WriteSecurityKeyFile(const std::string& path, const uint8_t (&key)[kSecurityKeyBytes]);

// Tests stand in a file that fails on demand; an empty function restores the real one.
void SetKeyFileOpenerForTest(FileOpener opener);

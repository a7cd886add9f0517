#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/WritableFile.h"

// The security key file the remote client needs: "Lookwright-" and the 128 key bytes, nothing after.
inline constexpr const char* kSecurityKeyFileName = "lookwright.key";
inline constexpr const char* kSecurityKeyPrefix = "Lookwright-";
inline constexpr size_t kSecurityKeyBytes = 128;

// Fills `key` from the system's random source; false when it gave fewer bytes.
bool MakeSecurityKey(uint8_t (&key)[kSecurityKeyBytes]);

// Writes the file whole or not at all: into a new file of a name of its own beside it first (never
// through a link, never over another file), every byte and the close checked, then renamed over
// `path`. On false the file at `path` is as it was and nothing is left beside it.
bool WriteSecurityKeyFile(const std::string& path, const uint8_t (&key)[kSecurityKeyBytes]);

// Tests wrap the new file in one that fails on demand (nullptr: the file cannot be made); an empty
// function restores the real one.
using KeyFileWrapper = std::function<std::unique_ptr<WritableFile>(std::unique_ptr<WritableFile>)>;
void SetKeyFileWrapperForTest(KeyFileWrapper wrapper);

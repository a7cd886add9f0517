#pragma once
#include <cstddef>
#include <cstdint>

// MD5 of RFC 1321 and HMAC-MD5 of RFC 2104; the mail client needs them to answer CRAM-MD5.

struct MD5Context {
    uint32_t state[4];
    uint64_t count;  // bits hashed
    uint8_t buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Writes the 16-byte digest and zeroes the whole context.
void MD5Final(uint8_t digest[16], MD5Context* context);

// HMAC-MD5 (block 64 bytes); a key longer than the block is replaced by its MD5 digest first.
void HmacMd5(const void* data, size_t dataLength, const void* key, size_t keyLength, uint8_t digest[16]);

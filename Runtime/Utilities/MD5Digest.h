#pragma once
// MD5 (RFC 1321) of a byte string into 16 bytes, through OpenSSL's
// libcrypto. A checksum and report digest only, never a protection.
// Reentrant.

#include <cstddef>
#include <cstdint>

// False (output untouched) when the digest cannot be computed.
bool ComputeMD5(const void* data, size_t length, uint8_t output[16]);

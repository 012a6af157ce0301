#pragma once
// SHA-1 (FIPS 180) of a byte string as 40 lower-case hex digits, through
// OpenSSL's libcrypto. It names entries of the asset cache; it is no
// protection against a chosen collision and must not be used as one.
// Reentrant.

#include <cstddef>
#include <string>

std::string SHA1HexDigest(const void* bytes, size_t length);

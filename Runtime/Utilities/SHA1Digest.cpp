/*
 * Hashes a byte range in one libcrypto call and spells the digest as hex; if the digest fails, the
 * result is an empty string.
 */
#include "Runtime/Utilities/SHA1Digest.h"

#include <openssl/evp.h>

#include <cstdio>

std::string SHA1HexDigest(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const unsigned char kNothing = 0;
    if (EVP_Digest(length != 0 ? bytes : &kNothing, length, digest, &digestLength, EVP_sha1(), nullptr) != 1 ||
        digestLength != 20)
        return std::string();
    char text[41];
    // Each snprintf also writes a terminator, which the next pass overwrites; the last one lands
    // in text[40].
    for (unsigned int i = 0; i < 20; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 40);
}

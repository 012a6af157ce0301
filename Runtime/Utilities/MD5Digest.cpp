/*
 * Computes the digest in one OpenSSL call into a local buffer and copies it out only after every
 * check passed.
 */
#include "Runtime/Utilities/MD5Digest.h"

#include <openssl/evp.h>

#include <cstring>

bool ComputeMD5(const void* data, size_t length, uint8_t output[16])
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // Gives empty input a valid address, since null data is accepted with length 0.
    static const unsigned char kNothing = 0;
    if (output == nullptr || (data == nullptr && length != 0) ||
        EVP_Digest(length != 0 ? data : &kNothing, length, digest, &digestLength, EVP_md5(), nullptr) != 1 ||
        digestLength != 16)
        return false;
    std::memcpy(output, digest, 16);
    return true;
}

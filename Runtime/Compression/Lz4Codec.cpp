/*
 * Wraps liblz4's one-shot block calls and turns their int results into a bool plus a size. A
 * caller can size its output buffer with GetMaxCompressedSize, then pass that room in through
 * outputSize and read the written length back from it.
 */
#include "Runtime/Compression/Lz4Codec.h"

#include <lz4.h>

uint32_t Lz4Compressor::GetMaxCompressedSize(uint32_t inputSize) const
{
    if (inputSize > 0x7E000000u)
        return 0;
    // 1000 bytes give 1000 + 3 + 16 = 1019.
    return inputSize + inputSize / 255 + 16;
}

bool Lz4Compressor::Compress(const void* input, uint32_t inputSize, void* output, uint32_t* outputSize, int) const
{
    // liblz4 takes int lengths, so larger sizes are refused before the casts could turn them
    // negative.
    if (outputSize == nullptr || inputSize >= 0x7FFFFFFFu || *outputSize >= 0x7FFFFFFFu)
        return false;
    const int written = LZ4_compress_default(static_cast<const char*>(input), static_cast<char*>(output),
                                             static_cast<int>(inputSize), static_cast<int>(*outputSize));
    // 0 means the output did not fit; *outputSize still holds the room then.
    if (written <= 0)
        return false;
    *outputSize = static_cast<uint32_t>(written);
    return true;
}

bool Lz4Decompressor::Decompress(const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize) const
{
    if (inputSize == nullptr || outputSize == nullptr || *inputSize > 0x7FFFFFFEu || *outputSize > 0x7FFFFFFEu)
        return false;
    const int decoded = LZ4_decompress_safe(static_cast<const char*>(input), static_cast<char*>(output),
                                            static_cast<int>(*inputSize), static_cast<int>(*outputSize));
    if (decoded <= 0)
        return false;
    *outputSize = static_cast<uint32_t>(decoded);
    return true;
}

#pragma once
// LZ4 block codec (liblz4). Whole buffers only: LZ4 streams are not offered.

#include "Runtime/Compression/Compression.h"

class Lz4Compressor : public ICompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    // LZ4's bound: n + n / 255 + 16 up to 0x7E000000 bytes, 0 above.
    uint32_t GetMaxCompressedSize(uint32_t inputSize) const override;
    // The level is ignored: the fast block compressor is always used.
    bool Compress(const void* input, uint32_t inputSize, void* output, uint32_t* outputSize, int level) const override;
    bool CreateStreamState(void**, int) const override { return false; }
    void DestroyStreamState(void*) const override {}
    bool CompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) const override { return false; }
};

// Decodes LZ4 and LZ4HC blocks alike.
class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    bool Decompress(const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize) const override;
    bool CreateStreamState(void**, uint64_t = 0) const override { return false; }
    void DestroyStreamState(void*) const override {}
    bool DecompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) const override { return false; }
};

#pragma once
// Raw LZMA1 decoder (liblzma). Input: 5 property bytes directly followed by
// the coded data; no end mark is needed, decoding stops when the output is
// full. The decoder's memory comes from the engine allocator (label File).

#include "Runtime/Compression/Compression.h"

class LzmaDecompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLzma; }
    bool Decompress(const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize) const override;
    bool CreateStreamState(void** state, uint64_t decodedSize = 0) const override;
    void DestroyStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize, bool finish) const override;
};

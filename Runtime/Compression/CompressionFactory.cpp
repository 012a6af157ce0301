/*
 * Maps a compression kind to a new codec object and frees such objects again, with the caller
 * carrying the memory label from creation to destruction.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Compression/Lz4Codec.h"
#include "Runtime/Compression/LzmaDecompressor.h"

ICompressor* CreateCompressor(uint32_t kind, int32_t label)
{
    if (kind == kCompressionLz4)
        return TAVIX_NEW(Lz4Compressor, label)();
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t kind, int32_t label)
{
    // The kind must be masked with kCompressionTypeMask first: 0x42 matches no case and gives
    // null, while 0x42 & 0x3F is 2, LZ4.
    switch (kind)
    {
        case kCompressionLzma: return TAVIX_NEW(LzmaDecompressor, label)();
        case kCompressionLz4:
        case kCompressionLz4HC: return TAVIX_NEW(Lz4Decompressor, label)();
        default: return nullptr;
    }
}

void DestroyCompressor(ICompressor* compressor, int32_t label)
{
    TAVIX_DELETE(compressor, label);
}

void DestroyDecompressor(IDecompressor* decompressor, int32_t label)
{
    TAVIX_DELETE(decompressor, label);
}

/*
 * Packs, checks, expands and searches the sub-program blob. Expansion bounds the stated size,
 * decompresses, then checks the entry table, and empties the output if a step fails. The lookup
 * tests only the index and trusts the table's offsets, so its blob must have passed the validator
 * first.
 */
#include "Runtime/Shaders/SubProgramBlob.h"

#include <cstring>

#include "Runtime/Compression/Compression.h"

namespace
{
// The most one LZ4 block byte can stand for is 255 output bytes.
const uint64_t kMaxExpansion = 255;
const uint64_t kExpansionSlack = 16;

uint32_t ReadWord(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
}

bool IsValidSubProgramBlob(const uint8_t* blob, size_t size)
{
    // No bytes at all is a valid blob without entries; the lookup then finds nothing in it.
    if (size == 0)
        return true;
    if (size < 4)
        return false;
    const uint64_t count = ReadWord(blob);
    // The 64-bit count keeps the product from wrapping: 0x20000000 entries times 8 would be 0 in
    // 32 bits. Two entries need 4 + 16 = 20 bytes.
    if (4 + count * 8 > size)
        return false;
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint64_t offset = ReadWord(blob + 4 + i * 8);
        const uint64_t entrySize = ReadWord(blob + 8 + i * 8);
        // An entry may end exactly at the blob's end, and the 64-bit sum cannot wrap.
        if (offset + entrySize > size)
            return false;
    }
    return true;
}

bool ExpandSubProgramBlob(const uint8_t* compressed, uint32_t compressedSize, uint32_t decompressedSize,
                          dynamic_array<uint8_t>& out, const char** reason)
{
    out.clear_dealloc();
    const char* unused = nullptr;
    const char*& why = reason != nullptr ? *reason : unused;
    // Ten compressed bytes may state at most 255 * 10 + 16 = 2566 bytes.
    if (uint64_t(decompressedSize) > kMaxExpansion * compressedSize + kExpansionSlack)
    {
        why = "its stated size is more than its compressed bytes can hold";
        return false;
    }
    // LZ4 and LZ4HC share one block format, so this also reads what CompressSubProgramBlob writes.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
    {
        why = "no LZ4 decompressor";
        return false;
    }
    out.resize_uninitialized(decompressedSize);
    uint32_t inputSize = compressedSize;
    uint32_t outputSize = decompressedSize;
    const bool expanded = decompressor->Decompress(compressed, &inputSize, out.data(), &outputSize);
    // Released before the result is examined, so the failure returns below need no clean-up of
    // their own.
    DestroyDecompressor(decompressor, kMemTempAlloc);
    if (!expanded || outputSize != decompressedSize)
    {
        why = "it does not expand to its stated size";
        out.clear_dealloc();
        return false;
    }
    if (!IsValidSubProgramBlob(out.data(), out.size()))
    {
        why = "its entries lie outside its data";
        out.clear_dealloc();
        return false;
    }
    return true;
}

bool FindSubProgramBlobEntry(const uint8_t* blob, size_t size, int32_t index, const uint8_t** data, uint32_t* dataSize)
{
    *data = nullptr;
    *dataSize = 0;
    if (size < 4 || index < 0 || uint32_t(index) >= ReadWord(blob))
        return false;
    // Entry 2 starts at byte 4 + 2 * 8 = 20, with its offset there and its size at byte 24.
    const uint8_t* entry = blob + 4 + size_t(index) * 8;
    *data = blob + ReadWord(entry);
    *dataSize = ReadWord(entry + 4);
    return true;
}

bool CompressSubProgramBlob(const uint8_t* blob, uint32_t size, dynamic_array<uint8_t>& out)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    if (compressor == nullptr)
        return false;
    // Holds the output capacity going in and the number of bytes written coming out.
    uint32_t room = compressor->GetMaxCompressedSize(size);
    out.resize_uninitialized(room);
    const bool compressed = room != 0 && compressor->Compress(blob, size, out.data(), &room, 1);
    DestroyCompressor(compressor, kMemTempAlloc);
    out.resize_uninitialized(compressed ? room : 0);
    return compressed;
}

/*
 * Stores one generated texture output as a single LZ4 block behind a fixed header, and reads it
 * back into a results map. The reader and the writer build the path from the same folder and
 * output identifier, so they meet at the same file. Both also derive the raw size from the
 * record's shape through one function, which is how the reader notices a file that no longer fits
 * its output. Compressed blocks are temporary and freed before returning, while decoded pixels
 * pass to the results map.
 */
#include "Runtime/Materials/ProceduralCacheFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/Compression/Lz4Codec.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kProceduralCacheMaximumSide = 16384;

// Built by shifts, so the result does not depend on the host's byte order: 01 0D 00 F0 gives
// 0xF0000D01.
uint32_t ReadCacheU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteCacheU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

bool CacheFileExists(const std::string& path)
{
    // Opening for reading is the test, so a file that exists but cannot be opened counts as
    // absent.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

// The file's length, -1 when it cannot be found.
long CacheFileLength(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    // Rewinds so the caller's next read starts at the header. A failed ftell gives -1, which the
    // caller's minimum-length check rejects.
    return std::fseek(file, 0, SEEK_SET) == 0 ? length : -1;
}
}

uint8_t* AllocateSubstancePixels(size_t size)
{
    return static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemSubstance, size, 16));
}

void FreeSubstancePixels(const uint8_t* pixels)
{
    if (pixels != nullptr)
        TAVIX_FREE(kMemSubstance, const_cast<uint8_t*>(pixels));
}

std::string ProceduralCacheFolderEntryName(const Hash128& hash)
{
    // The bytes are taken in memory order and written without padding, so 1, 0, 255 contribute
    // "10255". Changing this form would make existing folders unreachable.
    uint8_t bytes[16];
    std::memcpy(bytes, hash.u64, sizeof(bytes));
    std::string name;
    for (uint8_t byte : bytes)
        name += std::to_string(unsigned(byte));
    return name;
}

std::string ProceduralCacheFolderName(const ProceduralMaterialState& state, AssetCache* cache)
{
    return cache != nullptr ? cache->GetPath(ProceduralCacheFolderEntryName(state.hash), true) : std::string();
}

std::string ProceduralCacheFileName(const SubstanceTextureOutput& output)
{
    return std::to_string(output.GetOutputIdentifier()) + ".cache";
}

uint32_t ProceduralCacheRawSize(int32_t width, int32_t height, int32_t mipCount, int32_t textureFormat)
{
    if (width < 1 || height < 1 || width > kProceduralCacheMaximumSide || height > kProceduralCacheMaximumSide ||
        !IsValidTextureFormat(textureFormat))
        return 0;
    // A 256x128 image has 9 levels (256 down to 1), so a mip count of 10 is refused, and 0 gives
    // the same size as 9.
    const int32_t fullChain = CalculateMipMapCount3D(width, height, 1);
    if (mipCount < 0 || mipCount > fullChain)
        return 0;
    return CalculateImageMipMapSize(width, height, textureFormat, mipCount == 0 ? fullChain : mipCount);
}

bool ReadProceduralCacheFile(std::string& path, SubstanceResults& results, const std::string& folder,
                             const SubstanceTextureOutput& output, bool checkOnly)
{
    path = folder + "/" + ProceduralCacheFileName(output);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t header[kProceduralCacheHeaderSize];
    const long length = CacheFileLength(file);
    // The order matters: the header's fields are decoded only after all its bytes have arrived.
    // The sum is made in 64 bits so a huge stored size cannot wrap; a compressed size of 1000
    // needs a length of exactly 1020.
    bool valid = length >= long(kProceduralCacheHeaderSize) && std::fread(header, 1, sizeof(header), file) == sizeof(header) &&
                 ReadCacheU32(header) == kProceduralCacheTag &&
                 uint64_t(length) == uint64_t(ReadCacheU32(header + 12)) + kProceduralCacheHeaderSize;
    // With checkOnly, true vouches for the tag and the length, not for the shape or the block.
    if (!valid || checkOnly)
    {
        std::fclose(file);
        return valid;
    }

    SubstanceGeneratedTexture record;
    // Low byte first: 00 04 gives 1024.
    record.width = uint16_t(header[4] | header[5] << 8);
    record.height = uint16_t(header[6] | header[7] << 8);
    record.formatBytes[0] = header[8];
    record.formatBytes[1] = header[9];
    record.mipCount = header[10];
    const uint32_t compressedSize = ReadCacheU32(header + 12);
    const uint32_t rawSize = ReadCacheU32(header + 16);
    const uint32_t expected = ProceduralCacheRawSize(record.width, record.height, record.mipCount, output.textureFormat);
    // Tested before any allocation, so the pixel buffer's size comes from the checked shape. A bad
    // shape gives an expected size of 0, which the nonzero test on rawSize turns into a failure.
    bool read = compressedSize != 0 && rawSize != 0 && rawSize == expected;
    // Not zero-filled: every byte is read from the file before use.
    uint8_t* block = nullptr;
    uint8_t* pixels = nullptr;
    if (read)
    {
        block = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, compressedSize, 16));
        read = block != nullptr && std::fread(block, 1, compressedSize, file) == compressedSize;
    }
    if (read)
    {
        pixels = AllocateSubstancePixels(rawSize);
        read = pixels != nullptr;
    }
    if (read)
    {
        uint32_t inputSize = compressedSize;
        uint32_t outputSize = rawSize;
        // outputSize enters as the buffer's size and is compared afterwards, so a block that
        // decodes to fewer bytes fails.
        read = Lz4Decompressor().Decompress(block, &inputSize, pixels, &outputSize) && outputSize == rawSize;
    }
    if (block != nullptr)
        TAVIX_FREE(kMemTempAlloc, block);
    std::fclose(file);
    if (!read)
    {
        FreeSubstancePixels(pixels);
        return false;
    }
    // The entry is touched only after a full read, so a failure leaves earlier results as they
    // were. The buffer being replaced is freed first, or it would leak.
    SubstanceGeneratedTexture& entry = results[output.textureID];
    FreeSubstancePixels(entry.pixels);
    record.pixels = pixels;
    entry = record;
    return true;
}

bool WriteProceduralCacheFile(std::string& path, const std::string& folder, const SubstanceTextureOutput& output,
                              const SubstanceGeneratedTexture& record, AssetCache* cache)
{
    path = folder + "/" + ProceduralCacheFileName(output);
    // The existing file is accepted without being opened for checking or compared with the record.
    if (CacheFileExists(path) &&
        (output.uploadState == kProceduralUploadBaked || output.uploadState == kProceduralUploadGenerated))
        return true;
    // Checked before opening with "wb", which would truncate an existing file.
    const uint32_t rawSize = ProceduralCacheRawSize(record.width, record.height, record.mipCount, output.textureFormat);
    if (rawSize == 0 || record.pixels == nullptr)
    {
        ErrorString("Error while writing compressed cache data");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;

    bool written = false;
    Lz4Compressor compressor;
    // The bound is the block's capacity. Compress receives it through compressedSize and leaves
    // the actual length there. A bound of 0 skips the allocation and is reported like a failed
    // one.
    const uint32_t bound = compressor.GetMaxCompressedSize(rawSize);
    uint8_t* block = bound != 0 ? static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, bound, 16)) : nullptr;
    uint32_t compressedSize = bound;
    if (block == nullptr)
        ErrorString(FormatString("Could not allocate %d bytes for cache data compression", int32_t(bound)).c_str());
    else if (!compressor.Compress(record.pixels, rawSize, block, &compressedSize, 0))
        ErrorString("LZ4 compression failure during cache data compression");
    else if (cache == nullptr || cache->FreeSpace(int64_t(compressedSize) + int64_t(kProceduralCacheHeaderSize)))
    {
        // Zeroed so the reserved byte 11 is written as 0. Room was requested after compression
        // because the final length is not known earlier.
        uint8_t header[kProceduralCacheHeaderSize] = {};
        WriteCacheU32(header, kProceduralCacheTag);
        header[4] = uint8_t(record.width);
        header[5] = uint8_t(record.width >> 8);
        header[6] = uint8_t(record.height);
        header[7] = uint8_t(record.height >> 8);
        header[8] = record.formatBytes[0];
        header[9] = record.formatBytes[1];
        header[10] = record.mipCount;
        WriteCacheU32(header + 12, compressedSize);
        WriteCacheU32(header + 16, rawSize);
        written = compressedSize != 0 && std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                  std::fwrite(block, 1, compressedSize, file) == compressedSize;
        if (!written)
            ErrorString("Error while writing compressed cache data");
    }
    if (block != nullptr)
        TAVIX_FREE(kMemTempAlloc, block);
    // fclose comes first in the expression so it runs even after a failed write. Buffered bytes
    // may reach the disk only here, so its result counts as part of the write.
    written = std::fclose(file) == 0 && written;
    if (!written)
    {
        // A failed write leaves no file for a later read to trust.
        std::remove(path.c_str());
        return false;
    }
    TavixSetExcludedFromBackup(path.c_str(), true);
    return true;
}

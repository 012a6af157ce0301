// ASTC LDR decoding through Debian's astcenc library.
//
// A decoding context holds the tables of one block size and decodes one
// image at a time. Contexts are made under the pool's mutex the first time
// a block size is asked for, and handed back to the pool after each image;
// a second context of a size is made only while another thread is
// decoding that size, and at most kIdleContexts per size are kept.
//
// astcenc decodes whole images from a whole block grid. Only the part
// inside the destination is decoded: when the destination is narrower than
// the image, or the source shorter than the grid, the blocks needed are
// copied into a grid of their own (missing blocks zeroed, and their pixels
// cleared after decoding); when the destination's rows are exactly as wide
// as the decoded part, astcenc writes straight into it.

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureDecompressionInternal.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <astcenc.h>

#include <algorithm>

namespace
{
constexpr int32_t kBlockEdges[6] = {4, 5, 6, 8, 10, 12};
constexpr int32_t kIdleContexts = 4;

int32_t GetBlockEdgeIndex(int32_t edge)
{
    for (int32_t i = 0; i < 6; ++i)
        if (kBlockEdges[i] == edge)
            return i;
    return -1;
}

class ASTCContextPool
{
public:
    ~ASTCContextPool()
    {
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t j = 0; j < m_IdleCount[i]; ++j)
                astcenc_context_free(m_Idle[i][j]);
    }

    // Null (logged) when astcenc cannot make a context.
    astcenc_context* Acquire(int32_t edgeIndex)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_IdleCount[edgeIndex] > 0)
            return m_Idle[edgeIndex][--m_IdleCount[edgeIndex]];
        const unsigned edge = unsigned(kBlockEdges[edgeIndex]);
        astcenc_config config;
        astcenc_error error = astcenc_config_init(ASTCENC_PRF_LDR, edge, edge, 1, ASTCENC_PRE_FASTEST,
                                                  ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        astcenc_context* context = nullptr;
        if (error == ASTCENC_SUCCESS)
            error = astcenc_context_alloc(&config, 1, &context);
        if (error != ASTCENC_SUCCESS)
        {
            ErrorString(FormatString("ASTC decoder for %ux%u blocks could not be created: %s", edge, edge,
                                     astcenc_get_error_string(error)).c_str());
            return nullptr;
        }
        return context;
    }

    void Release(int32_t edgeIndex, astcenc_context* context)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_IdleCount[edgeIndex] < kIdleContexts)
            {
                m_Idle[edgeIndex][m_IdleCount[edgeIndex]++] = context;
                return;
            }
        }
        astcenc_context_free(context);
    }

private:
    Mutex m_Mutex;
    astcenc_context* m_Idle[6][kIdleContexts] = {};
    int32_t m_IdleCount[6] = {};
};

ASTCContextPool& GetContextPool()
{
    static ASTCContextPool pool;
    return pool;
}

// Memory of one decode, freed on every path.
struct TempAllocation
{
    void* data = nullptr;
    ~TempAllocation() { TAVIX_FREE(kMemTempAlloc, data); }
};
}

bool DecompressASTC(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t blockEdge,
                    int32_t destWidth, int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ASTC", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    const int32_t edgeIndex = GetBlockEdgeIndex(blockEdge);
    if (edgeIndex < 0)
    {
        ErrorString(FormatString("Cannot decode ASTC blocks of edge %d", blockEdge).c_str());
        return false;
    }
    const int32_t columns = std::min(width, destWidth);
    const int32_t rows = std::min(height, destHeight);
    if (columns == 0 || rows == 0)
        return true;

    // The grid of the decoded part, and how many blocks the source holds.
    const int64_t blocksPerRow = (int64_t(width) + blockEdge - 1) / blockEdge;
    const int64_t blocksX = (int64_t(columns) + blockEdge - 1) / blockEdge;
    const int64_t blocksY = (int64_t(rows) + blockEdge - 1) / blockEdge;
    const int64_t sourceBlocks = int64_t(sourceSize / 16);
    const size_t gridBytes = size_t(blocksX * blocksY) * 16;
    const bool sourceHoldsGrid = blocksX == blocksPerRow && blocksY * blocksPerRow <= sourceBlocks;

    const uint8_t* grid = static_cast<const uint8_t*>(source);
    TempAllocation packedGrid;
    if (!sourceHoldsGrid)
    {
        packedGrid.data = TAVIX_MALLOC_NULL(kMemTempAlloc, gridBytes);
        if (packedGrid.data == nullptr)
        {
            ErrorString(FormatString("Out of memory decoding a %d x %d ASTC image", width, height).c_str());
            return false;
        }
        uint8_t* packed = static_cast<uint8_t*>(packedGrid.data);
        std::memset(packed, 0, gridBytes);
        for (int64_t by = 0; by < blocksY; ++by)
        {
            const int64_t present = std::clamp<int64_t>(sourceBlocks - by * blocksPerRow, 0, blocksX);
            if (present > 0)
                std::memcpy(packed + size_t(by * blocksX) * 16, grid + size_t(by * blocksPerRow) * 16,
                            size_t(present) * 16);
        }
        grid = packed;
    }

    uint8_t* dest = static_cast<uint8_t*>(destination);
    const bool decodeInPlace = columns == destWidth;
    TempAllocation decoded;
    if (!decodeInPlace)
    {
        decoded.data = TAVIX_MALLOC_NULL(kMemTempAlloc, size_t(columns) * size_t(rows) * 4);
        if (decoded.data == nullptr)
        {
            ErrorString(FormatString("Out of memory decoding a %d x %d ASTC image", width, height).c_str());
            return false;
        }
    }
    void* slice = decodeInPlace ? destination : decoded.data;
    astcenc_image image;
    image.dim_x = unsigned(columns);
    image.dim_y = unsigned(rows);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = &slice;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};

    ASTCContextPool& pool = GetContextPool();
    astcenc_context* context = pool.Acquire(edgeIndex);
    if (context == nullptr)
        return false;
    astcenc_decompress_reset(context);
    const astcenc_error error = astcenc_decompress_image(context, grid, gridBytes, &image, &identity, 0);
    pool.Release(edgeIndex, context);
    if (error != ASTCENC_SUCCESS)
    {
        ErrorString(FormatString("ASTC decoding of a %d x %d image failed: %s", width, height,
                                 astcenc_get_error_string(error)).c_str());
        return false;
    }

    const size_t destPitch = size_t(destWidth) * 4;
    if (!decodeInPlace)
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(dest + size_t(y) * destPitch, static_cast<uint8_t*>(decoded.data) + size_t(y) * columns * 4,
                        size_t(columns) * 4);
    // Blocks the source did not hold decoded as constant error blocks: zero
    // their pixels.
    if (!sourceHoldsGrid)
        for (int64_t by = 0; by < blocksY; ++by)
        {
            const int64_t present = std::clamp<int64_t>(sourceBlocks - by * blocksPerRow, 0, blocksX);
            if (present == blocksX)
                continue;
            const int32_t top = int32_t(by * blockEdge);
            const int32_t x = int32_t(present * blockEdge);
            ClearPixels(columns - x, std::min(blockEdge, rows - top), dest + size_t(top) * destPitch + size_t(x) * 4,
                        destPitch);
        }
    return true;
}

/*
 * Keeps the tile layout of each sparse texture so that a later upload can turn tile indices into
 * texel positions. Creation asks the driver for the layout and stores it under the texture ID;
 * uploads look it up, commit or release the pages, then write pixels. A missing record is how a
 * failed creation reaches the upload, which then does nothing. Creating and uploading both leave
 * the texture bound on unit 0.
 */
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
typedef std::map<TextureID, SparseTextureRecordGLES, std::less<TextureID>,
                 StlAllocator<std::pair<const TextureID, SparseTextureRecordGLES>, kMemGfxDevice>>
    SparseTextureRecordsGLES;

// Made on first use, freed by the runtime clean-up.
RuntimeStatic<SparseTextureRecordsGLES> s_Records(kMemGfxDevice, 16, "SparseTextureRecordsGLES", "",
                                                   kRuntimeStaticCreateOnDemand);

// Even a plain lookup creates the map if it does not exist yet.
SparseTextureRecordsGLES& Records() { return *s_Records.GetOrCreate(); }

// The ID's GL texture, made (as 2D) when it has none, bound on unit 0.
GLuint BindSparseTexture(DeviceStateGLES& state, TextureID texture)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return 0;
    if (record->name == 0)
    {
        record->name = state.GetApi().GenTexture();
        record->target = kTexDim2D;
    }
    state.SetTexture(record->name, kTexDim2D, 0, kSamplerKindNoneGLES);
    return record->name;
}
}

SparseTextureInfo CreateSparseTextureGLES(DeviceStateGLES& state, TextureID texture, int32_t width, int32_t height,
                                          int32_t format, int32_t levelCount, int32_t colorSpace)
{
    // The old record goes first, so that a failure at any later step leaves the ID without one and
    // not with a stale tile size.
    DeleteSparseTextureRecordGLES(texture);
    SparseTextureInfo info;
    if (BindSparseTexture(state, texture) == 0)
        return info;
    ApiGLES& api = state.GetApi();
    SparseTextureRecordGLES record;
    const FormatGLES row = api.GetTranslate().GetFormat(format, colorSpace != 0);
    // A level count of 0 or less is raised to 1. The driver's tile size and number of sparse
    // levels are written straight into the record.
    if (!api.CreateSparseTexture(kTexDim2D, row, std::max(levelCount, 1), width, height, record.tileWidth,
                                 record.tileHeight, record.sparseLevels))
        return info;
    record.width = width;
    record.height = height;
    record.format = format;
    record.colorSpace = colorSpace;
    Records()[texture] = record;
    info.tileWidth = record.tileWidth;
    info.tileHeight = record.tileHeight;
    return info;
}

void UploadSparseTextureTileGLES(DeviceStateGLES& state, TextureID texture, int32_t tileX, int32_t tileY,
                                 int32_t level, const uint8_t* data, size_t dataSize)
{
    const SparseTextureRecordsGLES::const_iterator found = Records().find(texture);
    // Levels from 31 up are refused, which keeps the shifts of the 32-bit width and height below
    // in range.
    if (found == Records().end() || level < 0 || level >= 31)
        return;
    const SparseTextureRecordGLES record = found->second;
    const GLuint name = BindSparseTexture(state, texture);
    if (name == 0)
        return;
    // Tile indices become texels: with 128 x 64 tiles, tile (2, 1) starts at (256, 64).
    const int32_t x = tileX * record.tileWidth;
    const int32_t y = tileY * record.tileHeight;
    // Pages are committed before the upload because GL does not keep texels written to uncommitted
    // pages. Levels from sparseLevels on are not committed per tile and go straight to the upload.
    if (level < record.sparseLevels)
        state.GetApi().CommitTexturePages(kTexDim2D, level, x, y, 0, record.tileWidth, record.tileHeight, 1,
                                          data != nullptr);
    if (data == nullptr)
        return;
    // A 1024 wide texture is 32 wide at level 5, so a 128 wide tile uploads only 32 columns. The
    // floor of 1 covers levels where the shift reaches 0.
    const int32_t levelWidth = std::max(record.width >> level, 1);
    const int32_t levelHeight = std::max(record.height >> level, 1);
    UploadTextureSubImageGLES(state, name, record.format, data, dataSize, level, x, y,
                              std::min(record.tileWidth, levelWidth), std::min(record.tileHeight, levelHeight),
                              record.colorSpace);
}

// Forgets the layout only and leaves the GL texture alone; an ID without a record is ignored.
void DeleteSparseTextureRecordGLES(TextureID texture) { Records().erase(texture); }

// The pointer refers into the map and is valid until the ID's record is deleted or the texture is
// created again.
const SparseTextureRecordGLES* FindSparseTextureRecordGLES(TextureID texture)
{
    const SparseTextureRecordsGLES::const_iterator found = Records().find(texture);
    return found != Records().end() ? &found->second : nullptr;
}

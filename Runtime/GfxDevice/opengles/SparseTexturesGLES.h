#pragma once
// Sparse (partially resident) textures of the OpenGL ES device: the tile
// layout of each sparse texture ID, kept from its creation until the
// texture is deleted or the runtime cleans up. Drivers without sparse
// textures (llvmpipe among them) fail the creation: the caller then gets a
// 1 x 1 tile size and later tile uploads for that ID do nothing.
//
// Threads: the GL thread; the records are not locked.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DeviceStateGLES;

struct SparseTextureRecordGLES
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t sparseLevels = 0;
    int32_t format = 0;
    int32_t colorSpace = 0;
};

// Replaces any record of the ID; makes the ID's GL texture (2D) when it has
// none, binds it on unit 0 and asks the driver for sparse storage. The tile
// size; 1 x 1 and no record when the driver refuses.
SparseTextureInfo CreateSparseTextureGLES(DeviceStateGLES& state, TextureID texture, int32_t width, int32_t height,
                                          int32_t format, int32_t levelCount, int32_t colorSpace);
// Commits the tile's pages (decommits them when data is null) on a sparse
// level, then uploads the tile's pixels (cut to the level's size) from data,
// which holds dataSize bytes. Nothing for an ID without a record.
void UploadSparseTextureTileGLES(DeviceStateGLES& state, TextureID texture, int32_t tileX, int32_t tileY,
                                 int32_t level, const uint8_t* data, size_t dataSize);
void DeleteSparseTextureRecordGLES(TextureID texture);
// The record of an ID (null when it has none); for tests.
const SparseTextureRecordGLES* FindSparseTextureRecordGLES(TextureID texture);

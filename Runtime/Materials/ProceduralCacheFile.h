#pragma once
// One cached output of a procedural material: "<output identifier>.cache"
// in the material state's folder of the asset cache. Little-endian:
//
//   0  4  tag 01 0D 00 F0
//   4  2  width            6  2  height
//   8  1  format byte 0    9  1  format byte 1
//   10 1  mip count (0: the full chain)   11 1  reserved (0)
//   12 4  compressed size C               16 4  raw size R
//   20 C  one LZ4 block of R bytes: the output's mip chain in its format
//
// Files are outside bytes: a file is used only when its tag, its length
// (C + 20), its sides (1..16384), its mip count (at most the full chain),
// R (the chain's size in the output's texture format) and the decoded block
// (exactly R bytes) all agree; anything else is a damaged file.
//
// The processing worker's thread; no shared state.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Utilities/Hash128.h"

class AssetCache;
class ProceduralMaterialState;

constexpr uint32_t kProceduralCacheTag = 0xF0000D01u;
constexpr size_t kProceduralCacheHeaderSize = 20;

// Generated or cached outputs by texture instance ID. Pixel buffers come from
// AllocateSubstancePixels and are freed with FreeSubstancePixels.
typedef std::map<int32_t, SubstanceGeneratedTexture> SubstanceResults;

// 16-byte aligned under the Substance label; null when out of memory.
uint8_t* AllocateSubstancePixels(size_t size);
void FreeSubstancePixels(const uint8_t* pixels);

// The hash's 16 bytes in order as unsigned decimals, no separator.
std::string ProceduralCacheFolderEntryName(const Hash128& hash);
// The state's folder in the cache (created when missing); "" without a cache
// or when the folder cannot be made.
std::string ProceduralCacheFolderName(const ProceduralMaterialState& state, AssetCache* cache);
// "%u.cache" of the output identifier (upper half of m_SubstanceTextureUID).
std::string ProceduralCacheFileName(const SubstanceTextureOutput& output);
// The raw size a record of this shape holds in the texture format (the full
// chain for mip count 0); 0 for sides outside 1..16384, a mip count past the
// chain or an unknown format.
uint32_t ProceduralCacheRawSize(int32_t width, int32_t height, int32_t mipCount, int32_t textureFormat);

// Checks the file (checkOnly), or reads it into results[output.textureID]
// with a pixel buffer of its own (freed here when the read fails). path
// receives the file's path. False for a missing or damaged file.
bool ReadProceduralCacheFile(std::string& path, SubstanceResults& results, const std::string& folder,
                             const SubstanceTextureOutput& output, bool checkOnly);
// Writes the record (pixels in the output's texture format) as the output's
// file, making room in the cache first (cache may be null: no room check).
// A file kept from an earlier write of an uploaded output answers true.
// False leaves no file behind.
bool WriteProceduralCacheFile(std::string& path, const std::string& folder, const SubstanceTextureOutput& output,
                              const SubstanceGeneratedTexture& record, AssetCache* cache);

#pragma once
// Writes GI data files (the layouts of Runtime/GI/Kit/GIKitData.h inside
// the engine's file kinds) for synthetic data: a system is a flat quad of n
// x n input points facing +Y, one output texel per point (texel (x, y) is
// point y x n + x); a probe set is k probes in a row. Each Write* answers
// the file's bytes; WriteSystemFiles / WriteProbeSetFiles put them under a
// GI folder with the engine's names ("01/0123...ef.rsc.neo").

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GI/Kit/GIKitData.h"
#include "Runtime/Utilities/Hash128.h"

namespace GIDataWriter
{
using Bytes = std::vector<uint8_t>;

// The version each common-layout kind carries.
constexpr uint32_t kMagic = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kMaterialDataVersion = 11;
constexpr uint32_t kRadiosityCoreVersion = 36;
constexpr uint32_t kProbeSetCoreVersion = 29;

struct SyntheticSystem
{
    Geo::GeoGuid guid{1, 2};     // of the core, the workspace and the material data
    int32_t pointsPerSide = 4;   // n
    float size = 1.0f;           // edge of the quad, centred on origin
    float origin[3] = {0, 0, 0};
    int32_t albedoWidth = 0;     // 0: n
    int32_t albedoHeight = 0;    // 0: n
    bool directional = true;
    // The renderers' instance hashes; points are shared out row by row.
    std::vector<Geo::GeoGuid> materialInstances{Geo::GeoGuid{7, 7}};
    int32_t rgbWidth = 0;        // 0: n
    int32_t rgbHeight = 0;       // 0: n
    uint32_t rgbTexel = 0xFF808080u;
    int32_t chartMaskValue = 1;
};

struct SyntheticProbeSet
{
    Geo::GeoGuid guid{3, 4};
    int32_t probeCount = 3;
    float spacing = 1.0f;
    float height = 1.0f;
};

Bytes WriteInputWorkspace(const SyntheticSystem& system);
Bytes WriteVisibility(const SyntheticSystem& system);
Bytes WriteMaterialData(const SyntheticSystem& system);
Bytes WriteRadiosityCore(const SyntheticSystem& system);
Bytes WriteRGBXTexture(const SyntheticSystem& system);
Bytes WriteChartMask(const SyntheticSystem& system);
Bytes WriteProbeSetCore(const SyntheticProbeSet& probeSet);
Bytes WriteProbePositions(const SyntheticProbeSet& probeSet);

// The relative file name the engine looks for: first two digits of the
// hash's text, "/", the text, ".", the tag (and ".neo" for iws, rsc, rpc).
std::string FileName(const Hash128& hash, const char* tag);

// All six kinds of the system / both kinds of the probe set, under the
// hash, below the folder (made when missing); false when a file cannot be written.
bool WriteSystemFiles(const std::string& folder, const Hash128& radiositySystemHash, const SyntheticSystem& system);
bool WriteProbeSetFiles(const std::string& folder, const Hash128& probeSetHash, const SyntheticProbeSet& probeSet);
bool WriteFile(const std::string& path, const Bytes& bytes);
} // namespace GIDataWriter

/*
 * Composes each file in memory from the few numbers of a synthetic system or probe set, then
 * writes it to disk. Builder collects the bytes, and where a length comes before its data the
 * payload is built first in a Builder of its own and then wrapped. The workspace, material data
 * and core of one system must agree: they share the guid, the row-by-row point order and, for the
 * first two, the rule that gives rows to material instances. Block order and count must also match
 * the masks and counts in the read-back functions.
 */
#include "tools/GIData/GIDataWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace GIDataWriter
{
namespace
{
using namespace Enlighten;

// Values are appended as they lie in memory, in the host's byte order and without padding.
struct Builder
{
    Bytes bytes;
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void Text(const char* four) { Raw(four, 4); }
    // Writes the 8 bytes ReadBlocks expects, two 16-bit words and the 32-bit data length, then the
    // data itself. Empty data leaves just those 8 bytes.
    void Block(uint16_t type, const Bytes& data)
    {
        U16(type);
        U16(kBlockLayoutVersion);
        U32(uint32_t(data.size()));
        Raw(data.data(), data.size());
    }
};

void Header(Builder& out, uint32_t version, const void* header, size_t size)
{
    out.U32(kMagic);
    out.U32(version);
    out.Raw(header, size);
}

int32_t Points(const SyntheticSystem& s)
{
    return s.pointsPerSide * s.pointsPerSide;
}

// Zero and negative sizes both give the fallback.
int32_t Or(int32_t value, int32_t fallback)
{
    return value > 0 ? value : fallback;
}
} // namespace

Bytes WriteInputWorkspace(const SyntheticSystem& s)
{
    const int32_t n = s.pointsPerSide;
    Builder counts, positions, normals, uvs, materials;
    counts.U32(uint32_t(Points(s)));
    counts.U32(0);
    // Counting an empty list as one instance makes the row rule below yield 0, and the zero hash
    // is then used without indexing the list.
    const size_t instances = s.materialInstances.empty() ? 1 : s.materialInstances.size();
    for (int32_t y = 0; y < n; ++y)
    {
        for (int32_t x = 0; x < n; ++x)
        {
            // Points sit at cell centres: with n = 4 and size 1, x = 0 gives u = 0.125 and a
            // position 0.375 below the origin, so the quad's edge itself holds no point.
            const float u = (float(x) + 0.5f) / float(n);
            const float v = (float(y) + 0.5f) / float(n);
            positions.F32(s.origin[0] + (u - 0.5f) * s.size);
            positions.F32(s.origin[1]);
            positions.F32(s.origin[2] + (v - 0.5f) * s.size);
            positions.F32(1.0f);
            normals.F32(0.0f);
            normals.F32(1.0f);
            normals.F32(0.0f);
            normals.F32(0.0f);
            uvs.F32(u);
            uvs.F32(v);
            // Rows are shared out by integer division, and as y < n the index stays below
            // instances. With n = 4 and 2 instances, rows 0 and 1 get 0, rows 2 and 3 get 1; with
            // 3 instances the rows get 0, 0, 1, 2.
            const size_t material = size_t(y) * instances / size_t(n);
            const Geo::GeoGuid hash = s.materialInstances.empty() ? Geo::GeoGuid{} : s.materialInstances[material];
            materials.Raw(&hash, sizeof(hash));
        }
    }
    Builder out;
    Header(out, kInputWorkspaceVersion, &s.guid, kInputWorkspaceHeaderSize);
    out.Block(kBlockInputCounts, counts.bytes);
    out.Block(kBlockInputPositions, positions.bytes);
    out.Block(kBlockInputNormals, normals.bytes);
    out.Block(kBlockInputAlbedoUVs, uvs.bytes);
    out.Block(kBlockInputMaterials, materials.bytes);
    return out.bytes;
}

Bytes WriteVisibility(const SyntheticSystem& s)
{
    Builder data;
    data.U32(kVisibilityTag);
    data.U32(uint32_t(Points(s)));
    // One byte per point follows the two words, so n = 4 gives 8 + 16 = 24 bytes of data and a
    // 28-byte file.
    for (int32_t p = 0; p < Points(s); ++p)
        data.bytes.push_back(1);
    Builder out;
    out.U32(uint32_t(data.bytes.size()));
    out.Raw(data.bytes.data(), data.bytes.size());
    return out.bytes;
}

Bytes WriteMaterialData(const SyntheticSystem& s)
{
    const int32_t n = s.pointsPerSide;
    Builder unused, list, points;
    // This block only fills file position 0, which ReadBackMaterialData drops; without it the list
    // would be dropped instead.
    unused.U32(0);
    list.U32(uint32_t(s.materialInstances.size()));
    list.U32(0);
    for (size_t i = 0; i < s.materialInstances.size(); ++i)
    {
        // The second and third guids are made up from the index, with i + 1 keeping them distinct
        // between entries and never all zero.
        const MaterialGuids guids{s.materialInstances[i], Geo::GeoGuid{0, i + 1}, Geo::GeoGuid{1, i + 1}};
        list.Raw(&guids, sizeof(guids));
    }
    const size_t instances = s.materialInstances.size();
    // The same row rule as in WriteInputWorkspace, so a point has the same instance in both files.
    // Without instances the loop is skipped and the points block is empty.
    for (int32_t y = 0; y < n && instances != 0; ++y)
        for (int32_t x = 0; x < n; ++x)
            points.U32(uint32_t(size_t(y) * instances / size_t(n)));
    Builder out;
    Header(out, kMaterialDataVersion, &s.guid, kMaterialDataHeaderSize);
    out.Block(kBlockMaterialHeader, unused.bytes);
    out.Block(kBlockMaterialList, list.bytes);
    out.Block(kBlockMaterialPoints, points.bytes);
    return out.bytes;
}

Bytes WriteRadiosityCore(const SyntheticSystem& s)
{
    const int32_t n = s.pointsPerSide;
    RadSystemCoreHeader header;
    header.m_Guid = s.guid;
    header.m_Tag = kRadSystemCoreTag;
    Builder sizes, unused, texels;
    sizes.U32(uint32_t(n));
    sizes.U32(uint32_t(n));
    sizes.U32(uint32_t(Or(s.albedoWidth, n)));
    sizes.U32(uint32_t(Or(s.albedoHeight, n)));
    sizes.U32(s.directional ? kCoreFlagDirectional : 0u);
    // The filler goes out twice, as file blocks 1 and 3, the two that the 0x5 mask of
    // ReadBackRadiosityCore leaves out.
    for (int i = 0; i < 3; ++i)
        unused.U32(0xDEADBEEFu);
    // Texel p names point p, which holds because the output is n x n and both run row by row.
    for (int32_t p = 0; p < Points(s); ++p)
        texels.U32(uint32_t(p));
    Builder out;
    Header(out, kRadiosityCoreVersion, &header, sizeof(header));
    out.Block(kBlockCoreSizes, sizes.bytes);
    out.Block(kBlockCoreUnused, unused.bytes);
    out.Block(kBlockCoreTexelPoints, texels.bytes);
    out.Block(kBlockCoreUnused, unused.bytes);
    return out.bytes;
}

// Nested from the inside out, since each length precedes its data. For 4 x 4 texels the body is 16
// + 64 = 80 bytes, and the form is 24 + 80 = 104, counting its "RTEX" but not the 8 bytes of
// "FORM" and length, so the file has 112.
Bytes WriteRGBXTexture(const SyntheticSystem& s)
{
    const uint32_t width = uint32_t(Or(s.rgbWidth, s.pointsPerSide));
    const uint32_t height = uint32_t(Or(s.rgbHeight, s.pointsPerSide));
    Builder body;
    body.U32(width);
    body.U32(height);
    body.U32(0);
    body.U32(0);
    for (uint32_t i = 0; i < width * height; ++i)
        body.U32(s.rgbTexel);
    Builder form;
    form.Text("RTEX");
    form.Text("VERS");
    form.U32(4);
    form.U32(1);
    form.Text("BODY");
    form.U32(uint32_t(body.bytes.size()));
    form.Raw(body.bytes.data(), body.bytes.size());
    Builder out;
    out.Text("FORM");
    out.U32(uint32_t(form.bytes.size()));
    out.Raw(form.bytes.data(), form.bytes.size());
    return out.bytes;
}

Bytes WriteChartMask(const SyntheticSystem& s)
{
    // The fallbacks match those for the albedo size in WriteRadiosityCore, so the mask and the
    // core state the same size.
    const uint32_t width = uint32_t(Or(s.albedoWidth, s.pointsPerSide));
    const uint32_t height = uint32_t(Or(s.albedoHeight, s.pointsPerSide));
    Builder out;
    out.U32(width);
    out.U32(height);
    for (uint32_t i = 0; i < width * height; ++i)
        out.U32(uint32_t(s.chartMaskValue));
    return out.bytes;
}

Bytes WriteProbeSetCore(const SyntheticProbeSet& p)
{
    RadProbeSetCoreHeader header;
    header.m_Guid = p.guid;
    header.m_Tag = kRadProbeSetCoreTag;
    Builder counts, unused, ranges, points, reserved;
    counts.U32(uint32_t(p.probeCount));
    counts.U32(uint32_t(p.probeCount));
    unused.U32(0);
    // Each probe gets the pair (i, 1) and the single point i: three probes give ranges 0 1, 1 1, 2
    // 1 and points 0, 1, 2.
    for (int32_t i = 0; i < p.probeCount; ++i)
    {
        ranges.U32(uint32_t(i));
        ranges.U32(1);
        points.U32(uint32_t(i));
    }
    Builder out;
    Header(out, kProbeSetCoreVersion, &header, sizeof(header));
    out.Block(kBlockProbeCounts, counts.bytes);
    out.Block(kBlockProbeUnused, unused.bytes);
    out.Block(kBlockProbeRanges, ranges.bytes);
    out.Block(kBlockProbePoints, points.bytes);
    // Nothing is ever added to reserved, so both blocks are empty; they bring the file to the six
    // blocks ReadBackProbeSetCore reads.
    out.Block(kBlockProbeReserved, reserved.bytes);
    out.Block(kBlockProbeReserved, reserved.bytes);
    return out.bytes;
}

Bytes WriteProbePositions(const SyntheticProbeSet& p)
{
    Builder out;
    out.U32(uint32_t(p.probeCount));
    for (int32_t i = 0; i < p.probeCount; ++i)
    {
        out.F32(float(i) * p.spacing);
        out.F32(p.height);
        out.F32(0.0f);
        out.F32(1.0f);
    }
    return out.bytes;
}

std::string FileName(const Hash128& hash, const char* tag)
{
    const std::string text = Hash128ToString(hash);
    // The match is by exact tag, not by layout: caw also starts with magic and version but gets no
    // ".neo".
    const bool neo = std::strcmp(tag, "iws") == 0 || std::strcmp(tag, "rsc") == 0 || std::strcmp(tag, "rpc") == 0;
    return text.substr(0, 2) + "/" + text + "." + tag + (neo ? ".neo" : "");
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::error_code error;
    // Passing an error code keeps a folder failure from throwing. The code is not looked at,
    // because a missing folder makes the open below fail, and that shows in the returned stream
    // state.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool WriteSystemFiles(const std::string& folder, const Hash128& hash, const SyntheticSystem& s)
{
    // An empty folder must not leave a leading "/", which would turn the relative path into one
    // from the root.
    const std::string base = folder.empty() ? std::string() : folder + "/";
    // The chain stops at the first failure, and files written before it stay on disk.
    return WriteFile(base + FileName(hash, "iws"), WriteInputWorkspace(s)) &&
           WriteFile(base + FileName(hash, "vis"), WriteVisibility(s)) &&
           WriteFile(base + FileName(hash, "caw"), WriteMaterialData(s)) &&
           WriteFile(base + FileName(hash, "rsc"), WriteRadiosityCore(s)) &&
           WriteFile(base + FileName(hash, "rgb"), WriteRGBXTexture(s)) &&
           WriteFile(base + FileName(hash, "ecm"), WriteChartMask(s));
}

bool WriteProbeSetFiles(const std::string& folder, const Hash128& hash, const SyntheticProbeSet& p)
{
    const std::string base = folder.empty() ? std::string() : folder + "/";
    return WriteFile(base + FileName(hash, "rpc"), WriteProbeSetCore(p)) &&
           WriteFile(base + FileName(hash, "pos"), WriteProbePositions(p));
}
} // namespace GIDataWriter

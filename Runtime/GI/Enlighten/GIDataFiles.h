#pragma once
// The precomputed GI data files: one per system or probe set and data kind,
// below the scene's GI folder, named by the hash and the kind's tag
// ("01/0123...ef.rsc.neo"), read through TavixGeoStream (a 4096-byte page
// buffer over an open FileAccessor) by the eight tag readers into the
// kit's objects (Runtime/GI/Kit).
//
// Common layout of "iws", "caw", "rsc", "rpc": uint32 magic 0xAD105174,
// uint32 version (16, 11, 36, 29), the kind's header (16, 16, 48, 128
// bytes, GUID first), then blocks {uint16, uint16, uint32 length, bytes};
// kept blocks (iws all five, caw the second and third, rsc the first and
// third, rpc all but the second) go into the object's block records, the
// others are skipped by seeking. "vis": uint32 length, bytes. "ecm": uint32
// width, height, width x height uint32. "pos": uint32 count, count x 16
// bytes. "rgb": the kit's RGBX container.
//
// The files are outside input: every length and count is checked in 64
// bits against the bytes left in the file before anything is allocated,
// every reader checks the stream after its last read, and a failed reader
// frees all it made and logs "Failed reading from: '%s'.\n" (a missing file
// "Failed opening GI file: '%s'.\n"), both with the relative name.
//
// Threads: main thread.

#include <cstdint>
#include <string>

#include "Runtime/GI/Kit/EnlightenKit.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

class ProbeSetPositions;

enum : uint32_t
{
    kGIDataMagic = 0xAD105174u,
    kInputWorkspaceFileVersion = 16,
    kMaterialDataFileVersion = 11,
    kRadiosityCoreFileVersion = 36,
    kProbeSetCoreFileVersion = 29,
};

// The stream the kit's readers consume. Seek only moves the position; Read
// serves requests inside the buffered window, loads the page holding the
// position when the request fits that page, and reads larger requests
// straight into the destination.
class TavixGeoStream final : public Geo::IGeoStream
{
public:
    explicit TavixGeoStream(FileAccessor& file) : m_File(file) {}
    ~TavixGeoStream() override = default;

    size_t Write(const void* data, size_t size, size_t count) override;
    size_t Read(void* data, size_t size, size_t count) override;
    int64_t Tell() override { return m_Position; }
    bool Seek(int64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() override { return m_SecondFlag != 0; }
    bool IsOk() override { return m_Ok != 0; }

    // Bytes of the file after the position (0 past its end).
    uint64_t GetBytesLeft();

    static constexpr int64_t kPageSize = 4096;

private:
    FileAccessor& m_File;
    uint8_t m_Ok = 1;
    uint8_t m_SecondFlag = 0;
    int64_t m_Position = 0;
    int64_t m_WindowStart = 0;
    int64_t m_WindowLength = 0;
    uint8_t m_Buffer[kPageSize];
};

// A system's chart mask: one value per albedo texel, the chart it belongs to.
struct GIChartMask
{
    uint32_t* values = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    // Label GI; values only when width x height > 0 (then null when that allocation fails).
    static GIChartMask* Create(int32_t width, int32_t height);
    // Width and height (unsigned), then the values; true with no values for
    // an empty mask; false for a short stream or more values than the file
    // holds after them.
    bool Read(TavixGeoStream& stream);
    static void Free(GIChartMask* mask);
};

std::string GetGIDataFileName(const Hash128& hash, const char* tag);
// Opens folder/name for reading, made absolute when the folder is not; for
// an "archive:/" folder also "Lightmaps" two levels up; else logs.
bool OpenGIDataFile(FileAccessor& accessor, const std::string& folder, const std::string& name);

bool ReadInputWorkspaceFile(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash);
bool ReadVisibilityFile(void*& out, const std::string& folder, const Hash128& hash);
bool ReadMaterialDataFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const std::string& folder,
                          const Hash128& hash);
bool ReadRadiosityCoreFile(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash);
bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const std::string& folder, const Hash128& hash);
bool ReadChartMaskFile(GIChartMask*& out, const std::string& folder, const Hash128& hash);
bool ReadProbeSetCoreFile(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash);
bool ReadProbePositionsFile(ProbeSetPositions*& out, const std::string& folder, const Hash128& hash);

// Frees a kit data object the readers made: its blocks, then itself.
void FreeGIDataObject(Enlighten::InputWorkspace* object);
void FreeGIDataObject(Enlighten::RadSystemCore* object);
void FreeGIDataObject(Enlighten::ClusterAlbedoWorkspaceMaterialData* object);
void FreeGIDataObject(Enlighten::RadProbeSetCore* object);
void FreeVisibilityData(void* data);

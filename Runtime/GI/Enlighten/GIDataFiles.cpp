/*
 * Turns a hash and a kind's tag into a path, opens the file and parses it into an object the
 * caller then owns, or logs and gives null. The eight public readers differ in their tag and in
 * the callback they hand to ReadGIFile, which does the opening, closing and reporting. Four of
 * them share ReadCommonLayout, steered by a table that says which file blocks are stored and
 * where. The callbacks read through TavixGeoStream, whose one-page window serves runs of small
 * reads. An object must go back through the free function of its own kind, because that function
 * holds the number of block records to free.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
using namespace Enlighten;

constexpr uint32_t kGIFileOpenFlags = 3;

void LogReadFailure(const std::string& name)
{
    ErrorString(FormatString("Failed reading from: '%s'.\n", name.c_str()));
}

void FreeBlocks(DataBlock* blocks, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        GEO_ALIGNED_FREE(blocks[i].m_DataStart, "block->m_DataStart");
        blocks[i] = DataBlock();
    }
}

// One block: its record is filled (and its data read) when kept, else the
// stream seeks past it. A length beyond the file's remaining bytes fails
// before anything is allocated.
bool ReadBlock(TavixGeoStream& stream, DataBlock* record)
{
    uint16_t values[2];
    uint32_t length = 0;
    if (stream.Read(values, 2, 2) != 2 || stream.Read(&length, 4, 1) != 1)
        return false;
    if (uint64_t(length) > stream.GetBytesLeft())
        return false;
    // Seek accepts any position, so the length test above is what keeps a skip inside the file.
    if (record == nullptr)
        return stream.Seek(stream.Tell() + int64_t(length));
    record->m_Type = values[0];
    record->m_Version = values[1];
    record->m_Length = length;
    // An empty block is valid: the record keeps its type and version and gets no data.
    if (length == 0)
        return true;
    record->m_DataStart = GEO_ALIGNED_MALLOC(length, 16, "block->m_DataStart");
    // After a short read the allocation stays in the record; ReadCommonLayout frees it with the
    // others.
    return record->m_DataStart != nullptr && stream.Read(record->m_DataStart, 1, length) == length;
}

// The common layout: magic, version, header, blocks. keep[i] names the
// object record of file block i, or -1 for a skipped block.
template<class T>
T* ReadCommonLayout(TavixGeoStream& stream, uint32_t version, uint32_t headerSize, const int32_t* keep,
                    int32_t fileBlocks, int32_t recordCount, size_t alignment, const char* expression)
{
    uint32_t words[2];
    if (stream.Read(words, 4, 2) != 2 || words[0] != kGIDataMagic || words[1] != version)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(T), alignment, expression);
    if (memory == nullptr)
        return nullptr;
    // Constructed before anything more is read, because the failure path walks every block record,
    // including those not reached yet.
    T* object = new (memory) T();
    // The header bytes land on the start of the object, so the first headerSize bytes of T must
    // have the file's layout. From here on, ok stops all further reads at the first failure.
    bool ok = stream.Read(object, 1, headerSize) == headerSize && HeaderPostRead(object, 0);
    // With the rsc table {0, -1, 2, -1}, file blocks 0 and 2 fill records 0 and 2, blocks 1 and 3
    // are skipped, and records 1 and 3 stay as constructed.
    for (int32_t i = 0; ok && i < fileBlocks; ++i)
        ok = ReadBlock(stream, keep[i] < 0 ? nullptr : &object->m_Blocks[keep[i]]);
    // Every kind checks the stream after its last block (a truncated block
    // leaves it clear), then our layouts.
    ok = ok && stream.IsOk() && ObjectPostRead(object, 0);
    if (!ok)
    {
        // Counts the object's records, not the file's blocks: caw has three blocks in the file but
        // two records.
        FreeBlocks(object->m_Blocks, recordCount);
        GEO_ALIGNED_FREE(object, expression);
        return nullptr;
    }
    return object;
}

// Undoes ReadCommonLayout for a finished object. recordCount must be the one its reader passed: a
// smaller one leaks blocks, a larger one runs past the records.
template<class T>
void FreeCommonLayout(T* object, int32_t recordCount, const char* expression)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, recordCount);
    GEO_ALIGNED_FREE(object, expression);
}

// Opens the tag's file, reads it with read (TavixGeoStream&) -> object or
// null, stores it; logs on failure.
template<class T, class Reader>
bool ReadGIFile(T*& out, const std::string& folder, const Hash128& hash, const char* tag, Reader read)
{
    // Cleared first so that every failure leaves null. An object already held in out is not freed;
    // that is the caller's job.
    out = nullptr;
    const std::string name = GetGIDataFileName(hash, tag);
    FileAccessor accessor;
    if (!OpenGIDataFile(accessor, folder, name))
        return false;
    TavixGeoStream stream(accessor);
    T* object = read(stream);
    accessor.Close();
    if (object == nullptr)
    {
        LogReadFailure(name);
        return false;
    }
    out = object;
    return true;
}
} // namespace

// Seek does not check its argument, so the position may be negative or past the end. Both give 0
// here; a plain subtraction at size 100 and position 120 would wrap to a huge count and defeat the
// readers' length checks.
uint64_t TavixGeoStream::GetBytesLeft()
{
    const uint64_t size = m_File.Size();
    return m_Position < 0 || uint64_t(m_Position) >= size ? 0 : size - uint64_t(m_Position);
}

// Returns whole elements read, as fread does. A request outside the window that crosses a page
// boundary goes straight to the file: 4 bytes at 4090 load page 0, but 4 bytes at 4094 would end
// at 4098 and are read directly. On failure the position does not move, and m_Ok stays 0 for the
// rest of the stream's life.
size_t TavixGeoStream::Read(void* data, size_t size, size_t count)
{
    const uint64_t n = uint64_t(size) * uint64_t(count);
    if (n == 0)
        return 0;
    // Dividing the product by count gives size back unless it wrapped past 64 bits.
    if (count != 0 && n / count != size)
    {
        m_Ok = 0;
        return 0;
    }
    const int64_t end = m_Position + int64_t(n);
    const bool inWindow = m_Position >= m_WindowStart && end <= m_WindowStart + m_WindowLength;
    const int64_t pageStart = m_Position >= 0 ? m_Position & ~(kPageSize - 1) : 0;
    if (!inWindow && m_Position >= 0 && end <= pageStart + kPageSize)
    {
        uint64_t read = 0;
        if (!m_File.ReadAt(uint64_t(pageStart), uint64_t(kPageSize), m_Buffer, &read))
        {
            m_Ok = 0;
            // The buffer's contents are unknown after a failed read, so the window is emptied to
            // keep them from being served later.
            m_WindowLength = 0;
            return 0;
        }
        m_WindowStart = pageStart;
        m_WindowLength = int64_t(read);
    }
    // Tested again because the page just loaded may be short at the end of the file. Such a
    // request falls to the direct read, which comes up short as well and clears m_Ok.
    if (m_Position >= m_WindowStart && end <= m_WindowStart + m_WindowLength)
    {
        std::memcpy(data, m_Buffer + (m_Position - m_WindowStart), size_t(n));
    }
    else
    {
        uint64_t read = 0;
        const bool ok = m_Position >= 0 && m_File.ReadAt(uint64_t(m_Position), n, data, &read);
        if (!ok || read < n)
        {
            m_Ok = 0;
            return ok ? size_t(read / size) : 0;
        }
    }
    m_Position = end;
    return count;
}

size_t TavixGeoStream::Write(const void* data, size_t size, size_t count)
{
    const uint64_t n = uint64_t(size) * uint64_t(count);
    if (n == 0)
        return 0;
    // The window starts where its first byte was written and need not be page aligned. With 4000
    // bytes held from 0, a write of 200 at 4000 would end at 4200, past 4096, so the 4000 bytes go
    // to the file and a new window starts at 4000.
    if (m_Position < m_WindowStart || m_Position > m_WindowStart + m_WindowLength ||
        m_Position + int64_t(n) > m_WindowStart + kPageSize)
    {
        if (m_WindowLength > 0)
        {
            uint64_t written = 0;
            if (!m_File.WriteAt(uint64_t(m_WindowStart), uint64_t(m_WindowLength), m_Buffer, &written) ||
                written != uint64_t(m_WindowLength))
            {
                m_Ok = 0;
                return 0;
            }
        }
        m_WindowStart = m_Position;
        m_WindowLength = 0;
    }
    if (m_Position + int64_t(n) <= m_WindowStart + kPageSize)
    {
        std::memcpy(m_Buffer + (m_Position - m_WindowStart), data, size_t(n));
        const int64_t covered = m_Position + int64_t(n) - m_WindowStart;
        if (covered > m_WindowLength)
            m_WindowLength = covered;
        m_Position += int64_t(n);
        return count;
    }
    // Reached only by writes larger than a page, with the window already written out and emptied
    // above.
    uint64_t written = 0;
    if (!m_File.WriteAt(uint64_t(m_Position), n, data, &written) || written != n)
    {
        m_Ok = 0;
        return 0;
    }
    m_Position += int64_t(n);
    return count;
}

GIChartMask* GIChartMask::Create(int32_t width, int32_t height)
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGI, sizeof(GIChartMask), 16);
    GIChartMask* mask = new (memory) GIChartMask();
    mask->width = width;
    mask->height = height;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    if (width > 0 && height > 0)
        mask->values = static_cast<uint32_t*>(
            AllocateMemory(uint64_t(width) * uint64_t(height) * 4, 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    return mask;
}

bool GIChartMask::Read(TavixGeoStream& stream)
{
    uint32_t w = 0;
    uint32_t h = 0;
    if (stream.Read(&w, 4, 1) != 1 || stream.Read(&h, 4, 1) != 1)
        return false;
    const uint64_t count = uint64_t(w) * uint64_t(h);
    if (count == 0)
    {
        width = int32_t(w);
        height = int32_t(h);
        return true;
    }
    // count * 4 can wrap only when a side exceeds 31 bits: 2^31 x 2^31 gives 2^62, and four times
    // that wraps to 0, which passes the first test. The tests on w and h refuse that case and also
    // keep both sides within int32_t.
    if (count * 4 > stream.GetBytesLeft() || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    TAVIX_FREE(kMemGI, values);
    values = static_cast<uint32_t*>(
        AllocateMemory(count * 4, 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    width = int32_t(w);
    height = int32_t(h);
    return values != nullptr && stream.Read(values, 4, size_t(count)) == size_t(count);
}

void GIChartMask::Free(GIChartMask* mask)
{
    if (mask == nullptr)
        return;
    TAVIX_FREE(kMemGI, mask->values);
    TAVIX_FREE(kMemGI, mask);
}

// The first two characters of the hash text are the subfolder, so a caw file is
// "01/0123...ef.caw"; three of the tags get a second extension.
std::string GetGIDataFileName(const Hash128& hash, const char* tag)
{
    const std::string text = Hash128ToString(hash);
    std::string extension = tag;
    if (std::strcmp(tag, "iws") == 0 || std::strcmp(tag, "rsc") == 0 || std::strcmp(tag, "rpc") == 0)
        extension += ".neo";
    return AppendPathNameExtension(AppendPathName(text.substr(0, 2), text), extension);
}

namespace
{
bool OpenInFolder(FileAccessor& accessor, const std::string& folder, const std::string& name)
{
    std::string full = AppendPathName(folder, name);
    if (!IsAbsoluteFilePath(folder.c_str()))
        full = ToAbsolutePath(full.c_str());
    return accessor.Open(full.c_str(), kFilePermissionRead, kGIFileOpenFlags);
}
} // namespace

bool OpenGIDataFile(FileAccessor& accessor, const std::string& folder, const std::string& name)
{
    if (OpenInFolder(accessor, folder, name))
        return true;
    if (BeginsWith(folder.c_str(), "archive:/"))
    {
        // The folder "archive:/a/b/c" becomes "archive:/a/Lightmaps".
        const std::string lightmaps =
            AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder)), "Lightmaps");
        if (OpenInFolder(accessor, lightmaps, name))
            return true;
    }
    accessor.Close();
    ErrorString(FormatString("Failed opening GI file: '%s'.\n", name.c_str()));
    return false;
}

bool ReadInputWorkspaceFile(InputWorkspace*& out, const std::string& folder, const Hash128& hash)
{
    // Static so that the lambda can use the table without capturing it; the same holds for the
    // tables below.
    static const int32_t keep[5] = {0, 1, 2, 3, 4};
    return ReadGIFile(out, folder, hash, "iws", [](TavixGeoStream& stream) {
        return ReadCommonLayout<InputWorkspace>(stream, kInputWorkspaceFileVersion, kInputWorkspaceHeaderSize, keep, 5,
                                                5, 8, "InputWorkspace inputWorkspace");
    });
}

bool ReadMaterialDataFile(ClusterAlbedoWorkspaceMaterialData*& out, const std::string& folder, const Hash128& hash)
{
    // The first file block is skipped, so block 1 fills record 0 and block 2 fills record 1.
    static const int32_t keep[3] = {-1, 0, 1};
    return ReadGIFile(out, folder, hash, "caw", [](TavixGeoStream& stream) {
        return ReadCommonLayout<ClusterAlbedoWorkspaceMaterialData>(stream, kMaterialDataFileVersion,
                                                                    kMaterialDataHeaderSize, keep, 3, 2, 8,
                                                                    "ClusterAlbedoWorkspaceMaterialData materialData");
    });
}

bool ReadRadiosityCoreFile(RadSystemCore*& out, const std::string& folder, const Hash128& hash)
{
    static const int32_t keep[4] = {0, -1, 2, -1};
    return ReadGIFile(out, folder, hash, "rsc", [](TavixGeoStream& stream) {
        return ReadCommonLayout<RadSystemCore>(stream, kRadiosityCoreFileVersion, kRadSystemCoreHeaderSize, keep, 4, 4,
                                               8, "RadSystemCore system");
    });
}

bool ReadProbeSetCoreFile(RadProbeSetCore*& out, const std::string& folder, const Hash128& hash)
{
    static const int32_t keep[6] = {0, -1, 2, 3, 4, 5};
    return ReadGIFile(out, folder, hash, "rpc", [](TavixGeoStream& stream) {
        return ReadCommonLayout<RadProbeSetCore>(stream, kProbeSetCoreFileVersion, kRadProbeSetCoreHeaderSize, keep, 6,
                                                 6, 16, "RadProbeSetCore probeSet");
    });
}

bool ReadVisibilityFile(void*& out, const std::string& folder, const Hash128& hash)
{
    uint8_t* data = nullptr;
    const bool ok = ReadGIFile(data, folder, hash, "vis", [](TavixGeoStream& stream) -> uint8_t* {
        uint32_t length = 0;
        if (stream.Read(&length, 4, 1) != 1 || uint64_t(length) > stream.GetBytesLeft())
            return nullptr;
        // A length of 0 still gets one byte, because a null block would be reported as a failed
        // read.
        uint8_t* block = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(length == 0 ? 1 : length, 16, "visibilityData"));
        if (block == nullptr)
            return nullptr;
        if ((length != 0 && stream.Read(block, 1, length) != length) || !stream.IsOk() ||
            !VisibilityPostRead(block, length, 0))
        {
            GEO_ALIGNED_FREE(block, "visibilityData");
            return nullptr;
        }
        return block;
    });
    out = data;
    return ok;
}

bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const std::string& folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, "rgb", [](TavixGeoStream& stream) -> Geo::GeoRGBXTexture* {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture == nullptr)
            return nullptr;
        if (!texture->ReadFromStream(stream))
        {
            texture->Release();
            return nullptr;
        }
        return texture;
    });
}

bool ReadChartMaskFile(GIChartMask*& out, const std::string& folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, "ecm", [](TavixGeoStream& stream) -> GIChartMask* {
        // Starts as an empty 0 x 0 mask without values; Read sizes it from the file.
        GIChartMask* mask = GIChartMask::Create(0, 0);
        if (!mask->Read(stream) || !stream.IsOk())
        {
            GIChartMask::Free(mask);
            return nullptr;
        }
        return mask;
    });
}

bool ReadProbePositionsFile(ProbeSetPositions*& out, const std::string& folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, "pos", [](TavixGeoStream& stream) -> ProbeSetPositions* {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        if (positions == nullptr)
            return nullptr;
        if (!positions->Read(stream) || !stream.IsOk())
        {
            ProbeSetPositions::Destroy(positions);
            return nullptr;
        }
        return positions;
    });
}

// The counts in these overloads must stay equal to the recordCount their readers pass to
// ReadCommonLayout: 5 here, then 4, 2 and 6.
void FreeGIDataObject(InputWorkspace* object)
{
    FreeCommonLayout(object, 5, "InputWorkspace inputWorkspace");
}

void FreeGIDataObject(RadSystemCore* object)
{
    FreeCommonLayout(object, 4, "RadSystemCore system");
}

void FreeGIDataObject(ClusterAlbedoWorkspaceMaterialData* object)
{
    FreeCommonLayout(object, 2, "ClusterAlbedoWorkspaceMaterialData materialData");
}

void FreeGIDataObject(RadProbeSetCore* object)
{
    FreeCommonLayout(object, 6, "RadProbeSetCore probeSet");
}

void FreeVisibilityData(void* data)
{
    GEO_ALIGNED_FREE(data, "visibilityData");
}

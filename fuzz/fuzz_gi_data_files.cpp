// Any bytes as each of the eight GI data file kinds, read from a memory
// file through TavixGeoStream by the engine's tag readers. The first byte
// picks the kind (iws, vis, caw, rsc, rgb, ecm, rpc, pos), the rest is the
// file. Checked: success or false with "Failed reading from: '...'.\n"
// logged, no read outside the file or a block (AddressSanitizer), no kit
// block larger than the input (every count is checked against the bytes
// left before allocating), no chart mask or probe positions beyond it, and
// every kit block given back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "tests/Support/LogCapture.h"

namespace
{
class BoundedKitAllocator final : public Geo::IGeoMemoryAllocator
{
public:
    void Release() override {}
    void* AlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression) override
    {
        if (size > limit)
            abort(); // a block the input cannot fill
        return inner.AlignedMalloc(size, alignment, source, line, expression);
    }
    void AlignedFree(void* ptr, const char* source, int32_t line, const char* expression) override
    {
        inner.AlignedFree(ptr, source, line, expression);
    }
    Geo::AnsiAllocator inner;
    size_t limit = 0;
};

const char* const kTags[8] = {"iws", "vis", "caw", "rsc", "rgb", "ecm", "rpc", "pos"};

template<class T>
bool Read(bool (*reader)(T*&, const std::string&, const Hash128&), void (*release)(T*), const Hash128& hash,
          const char* tag, size_t size)
{
    T* object = nullptr;
    const bool ok = reader(object, "mem:/GI/Fuzz", hash);
    if (ok != (object != nullptr))
        abort();
    if constexpr (std::is_same_v<T, GIChartMask>)
    {
        if (ok && object->values != nullptr && uint64_t(object->width) * uint64_t(object->height) * 4 > size)
            abort();
    }
    if constexpr (std::is_same_v<T, ProbeSetPositions>)
    {
        if (ok && object->GetPositions().size() * 16 > size)
            abort();
    }
    release(object);
    (void)tag;
    return ok;
}

void ReleaseRGBX(Geo::GeoRGBXTexture* texture)
{
    Geo::ReleaseRGBXTexture(texture);
}

bool ReadVisibility(void*& out, const std::string& folder, const Hash128& hash)
{
    return ReadVisibilityFile(out, folder, hash);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool s_FileSystem = [] {
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        return true;
    }();
    (void)s_FileSystem;
    static BoundedKitAllocator s_Allocator;
    s_Allocator.limit = size + 256; // the objects themselves, and blocks no larger than the file
    Geo::GeoInstallMemoryAllocator(&s_Allocator);
    const int64_t live = s_Allocator.inner.GetLiveAllocationCount();

    const int kind = data[0] % 8;
    Hash128 hash;
    hash.u64[0] = 0x0123456789ABCDEFull;
    const std::string name = GetGIDataFileName(hash, kTags[kind]);
    const std::string path = "mem:/GI/Fuzz/" + name;
    if (!WriteBytesToFile(data + 1, size - 1, path.c_str()))
        abort();
    bool ok = false;
    {
        LogCapture capture;
        switch (kind)
        {
            case 0: ok = Read<Enlighten::InputWorkspace>(ReadInputWorkspaceFile, FreeGIDataObject, hash, kTags[kind], size); break;
            case 1:
            {
                void* visibility = nullptr;
                ok = ReadVisibility(visibility, "mem:/GI/Fuzz", hash);
                FreeVisibilityData(visibility);
                break;
            }
            case 2: ok = Read<Enlighten::ClusterAlbedoWorkspaceMaterialData>(ReadMaterialDataFile, FreeGIDataObject, hash, kTags[kind], size); break;
            case 3: ok = Read<Enlighten::RadSystemCore>(ReadRadiosityCoreFile, FreeGIDataObject, hash, kTags[kind], size); break;
            case 4: ok = Read<Geo::GeoRGBXTexture>(ReadRGBXTextureFile, ReleaseRGBX, hash, kTags[kind], size); break;
            case 5: ok = Read<GIChartMask>(ReadChartMaskFile, GIChartMask::Free, hash, kTags[kind], size); break;
            case 6: ok = Read<Enlighten::RadProbeSetCore>(ReadProbeSetCoreFile, FreeGIDataObject, hash, kTags[kind], size); break;
            default: ok = Read<ProbeSetPositions>(ReadProbePositionsFile, ProbeSetPositions::Destroy, hash, kTags[kind], size); break;
        }
        const int failures = LogCapture::CountMessages("Failed reading from: '" + name + "'.\n");
        if (ok ? failures != 0 : failures != 1)
            abort();
    }
    DeleteFileOrDirectory(path.c_str());
    if (s_Allocator.inner.GetLiveAllocationCount() != live)
        abort();
    Geo::GeoUninstallMemoryAllocator();
    return 0;
}

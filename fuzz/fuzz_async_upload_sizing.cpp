// Fuzzes the asynchronous upload manager's request sizing with stored
// values: each 24-byte record of the input is one request's face size,
// sides, format, dimension, flags, file offset and converted-image sizes,
// read from a small file on the real read thread, conversions run as jobs. Every request completes
// (uploaded or failed) within a bounded number of updates, the ring stays
// within its limit, every byte a conversion writes and the device reads lies
// in the request's block (AddressSanitizer), and every plain upload carries the
// file's bytes at the request's offset.
//
// Input: byte 0 the ring size in MB (0-7), byte 1 the time slice in ms
// (0-3), then the records.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
constexpr size_t kFileSize = 1 << 16;

uint8_t FileByte(uint64_t at)
{
    return uint8_t((at * 13) ^ (at >> 7));
}

struct Expected
{
    uint64_t offset = 0;
    uint64_t size = 0;
    bool converted = false;
};
std::vector<Expected> s_Expected;

// Reads every byte it is handed and checks the plain uploads against the file.
class CheckingDevice : public RecordingGfxDevice
{
public:
    CheckingDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) {}
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int32_t,
                         int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t) override
    {
        Check(texture, data, dataSize);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t, int32_t, int32_t,
                           int32_t, uint32_t, int32_t) override
    {
        Check(texture, data, dataSize);
    }

private:
    static void Check(TextureID texture, const uint8_t* data, size_t size)
    {
        if (texture <= 0 || size_t(texture) > s_Expected.size())
            __builtin_trap();
        const Expected& expected = s_Expected[texture - 1];
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum = uint8_t(sum + data[i]);
        if (expected.converted)
            return;
        if (size != expected.size)
            __builtin_trap();
        for (size_t i = 0; i < size; ++i)
            if (data[i] != FileByte(expected.offset + i))
                __builtin_trap();
    }
};

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string s_Path;

void RemoveFile()
{
    std::remove(s_Path.c_str());
}

struct Setup
{
    Setup()
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        // Conversions run as jobs on workers, as in the player.
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2);
        // A file of this process's own in the temporary folder, removed at
        // exit: runs side by side, or in the repository's root, leave
        // nothing behind and never cut each other's reads short.
        std::error_code ignored;
        path = (std::filesystem::temp_directory_path(ignored) /
                ("fuzz_async_upload_sizing_" + std::to_string(getpid()) + ".bytes"))
                   .string();
        std::atexit(&RemoveFile);
        s_Path = path;
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = FileByte(i);
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            __builtin_trap();
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string path;
    CheckingDevice device;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup();
    if (size < 2)
        return 0;
    const int32_t bufferMB = data[0] & 7;
    const int32_t sliceMS = data[1] & 3;
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    s_Expected.clear();
    std::vector<AsyncUploadHandle> handles;
    for (size_t at = 2; at + 24 <= size && handles.size() < 64; at += 24)
    {
        const uint8_t* r = data + at;
        AsyncUploadRequest* request = manager.AcquireRequest();
        request->faceSize = Read32(r);
        request->width = int32_t(r[4] | r[5] << 8);
        request->height = int32_t(r[6] | r[7] << 8);
        request->format = int32_t(r[8] % 64);
        const int32_t dimension = (r[9] & 1) != 0 ? kTexDimCube : kTexDim2D;
        request->flags = uint32_t(r[10] & 0x0F) | uint32_t(dimension) << kAsyncUploadDimensionShift |
                         uint32_t(r[11] & 0x0F) << kAsyncUploadTextureKindShift;
        if ((r[9] & 2) != 0)
            request->flags |= kAsyncUploadConvert;
        if ((r[9] & 4) != 0)
            request->flags |= kAsyncUploadSecondTexture;
        request->fileOffset = Read32(r + 12) % (kFileSize + 1024);
        for (int i = 0; i < 2; ++i)
        {
            AsyncUploadImage& image = request->converted[i];
            image.format = int32_t((r[9] >> 3) + i) % 64;
            image.width = request->width >> (r[23] & 3);
            image.height = request->height >> ((r[23] >> 2) & 3);
            image.mipCount = int32_t((r[23] >> 4) & 0x0F);
            // Half the records size the copies as the texture code does,
            // so that the conversion runs and not only its checks.
            image.size = (r[22] & 1) != 0 ? uint64_t(CalculateImageMipMapSize(image.width, image.height, image.format,
                                                                                image.mipCount))
                                          : Read32(r + 16 + 4 * i) & 0x00FFFFFF;
        }
        s_Expected.push_back({request->fileOffset, request->faceSize * uint64_t(request->GetFaceCount()),
                              (request->flags & kAsyncUploadConvert) != 0});
        request->textureID = TextureID(s_Expected.size());
        request->secondTextureID = request->textureID;
        request->path = setup->path;
        request->name = "fuzz";
        handles.push_back(manager.QueueRequest(request));
    }
    // Reads finish on the read thread; the bound only catches a request
    // that never completes.
    for (int update = 0; update < 200000; ++update)
    {
        bool done = true;
        for (const AsyncUploadHandle& h : handles)
            done &= AsyncUploadManager::HasCompleted(h.request, h.completionCount);
        if (done)
            break;
        manager.TimeSlicedUpdate(setup->device, update < 64 ? sliceMS : 5, bufferMB);
        if (manager.GetRingSize() > AsyncUploadManager::kMaxRingSize)
            __builtin_trap();
    }
    for (const AsyncUploadHandle& h : handles)
        if (!AsyncUploadManager::HasCompleted(h.request, h.completionCount))
            __builtin_trap();
    manager.TimeSlicedUpdate(setup->device, 1, bufferMB);
    if (manager.HasRing())
        __builtin_trap();
    DestroyAsyncUploadManager();
    setup->device.ClearLog();
    return 0;
}

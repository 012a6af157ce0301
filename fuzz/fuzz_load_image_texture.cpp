// LoadImageIntoTexture over any bytes, into a Texture2D on a recording
// device that touches every byte it is handed. The first input byte picks
// the texture's starting state (bit 0: mip chain, bit 1: RGB24 instead of
// ARGB32), compress (bit 2), S3TC support (bit 3) and mark non-readable
// (bit 4); the rest is the file. Whatever the bytes, the texture ends with
// pixels that hold its whole level chain (or none when made non-readable)
// and the answer is false only for the compressed path.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

class TouchingDevice : public RecordingGfxDevice
{
public:
    TouchingDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) { SetLogging(false); }

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace) override
    {
        if (CalculateImageMipMapSize(width, height, format, mipCount) > dataSize)
            abort();
        for (size_t i = 0; i < dataSize; ++i)
            sum += data[i];
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, textureKind, colorSpace);
    }

    uint32_t sum = 0;
};

TouchingDevice* s_Device;

void TearDown()
{
    SetGfxDevice(nullptr);
    delete s_Device;
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    SetConsoleHook(&DropConsoleLine);
    GetGraphicsCaps().maxTextureSize = 4096;
    s_Device = new TouchingDevice();
    SetGfxDevice(s_Device);
    std::atexit(&TearDown);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SetUp();
        ready = true;
    }
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    GetGraphicsCaps().hasS3TCCompression = (flags & 8) != 0;
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->InitTexture(4, 4, (flags & 2) ? kTexFormatRGB24 : kTexFormatARGB32, (flags & 1) ? kTextureCreateMipMap : 0,
                         1, -1, 0);
    const bool compress = (flags & 4) != 0, nonReadable = (flags & 16) != 0;
    const bool loaded = LoadImageIntoTexture(*texture, data + 1, size - 1, compress, nonReadable);
    if (!loaded && !(compress && GetGraphicsCaps().hasS3TCCompression))
        abort();
    const SharedTextureData* pixels = texture->GetTextureData();
    if (pixels != nullptr)
    {
        const uint64_t needed = CalculateImageMipMapSize(texture->GetDataWidth(), texture->GetDataHeight(),
                                                         texture->GetTextureFormat(), texture->GetMipmapCount());
        if (pixels->GetData().size() < needed)
            abort();
    }
    Object::DestroySingleObject(texture);
    return 0;
}

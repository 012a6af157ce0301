// Stored textures: any bytes read as a Texture2D, Cubemap or Texture3D
// through one of the three reads (plain, byte-swapped, versioned under the
// class's own type tree), then awakened, which uploads it to a recording
// device that touches every byte it is handed. The first input byte picks
// the class (bits 0-1), the read (bits 2-3) and restricted non-power-of-two
// support (bit 4); the rest is the object. A texture comes out consistent
// (pixels that hold every level of every image it claims) or without
// pixels; then pixel reads, a mip rebuild and a second upload run on it.
// Streamed pixels are not followed: the input's path is dropped, so no run
// reads another file.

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
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

// Reads every byte of each upload, so that a size past the pixels is an
// address-sanitizer report rather than a silent pass.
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
        Touch(data, dataSize);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, textureKind, colorSpace);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                           int32_t colorSpace) override
    {
        if (size_t(faceDataSize) * 6 > dataSize || CalculateImageMipMapSize(size, size, format, mipCount) >
                                                       uint32_t(faceDataSize))
            abort();
        Touch(data, dataSize);
        RecordingGfxDevice::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                              uploadFlags, colorSpace);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override
    {
        if (CalculateVolumeMipMapSize(width, height, depth, format, mipCount) > dataSize)
            abort();
        Touch(data, dataSize);
        RecordingGfxDevice::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                            uploadFlags);
    }

    uint32_t sum = 0;

private:
    void Touch(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            sum += data[i];
    }
};

const ClassID kClasses[3] = {kClassTexture2D, kClassCubemap, kClassTexture3D};
TouchingDevice* s_Device;
TypeTree* s_Trees[3];

// At exit, so that the leak check finds only what the runs left behind.
void TearDown()
{
    SetGfxDevice(nullptr);
    delete s_Device;
    for (TypeTree*& tree : s_Trees)
    {
        delete tree;
        tree = nullptr;
    }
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
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxTextureSize = 4096;
    caps.has3DTexture = true;
    s_Device = new TouchingDevice();
    SetGfxDevice(s_Device);
    for (int i = 0; i < 3; ++i)
    {
        Object* object = Object::Produce(kClasses[i], kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        s_Trees[i] = new TypeTree(kMemTypeTree);
        GenerateTypeTree(*object, *s_Trees[i], 0);
        Object::DestroySingleObject(object);
    }
    std::atexit(&TearDown);
}

void Read(Object& object, const uint8_t* data, size_t size, int32_t kind, const TypeTree& tree)
{
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    if (kind == 2)
    {
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, size, 0, kMemSerialization).InitRead(source, 0, size);
        TransferObjectVersioned(object, transfer);
    }
    else if (kind == 1)
    {
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        object.VirtualRedirectTransfer(transfer);
    }
    else
    {
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        object.VirtualRedirectTransfer(transfer);
    }
}

void CheckTexture2D(Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    if (data != nullptr && data->HasPixels())
    {
        const int32_t format = data->GetFormat();
        if (data->GetData().size() < data->GetImagesByteSize() ||
            CalculateImageMipMapSize(data->GetWidth(), data->GetHeight(), format, data->GetMipCount()) >
                uint32_t(data->GetImageSize()) ||
            data->GetImageCount() != (texture.GetDimension() == kTextureDimensionCube ? 6 : 1))
            abort();
    }
    ColorRGBA32 colors[4];
    texture.GetPixels32(0, 0, 2, 2, 0, colors, 0);
    texture.GetPixelBilinear(0, 0.3f, 0.7f);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    texture.SetPixels(1, 1, 1, 1, 1, &white, texture.GetMipmapCount() - 1, 0);
    texture.Apply(true, false);
}

void CheckTexture3D(Texture3D& texture)
{
    if (texture.GetPixels() != nullptr &&
        CalculateVolumeMipMapSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetDepth(),
                                  texture.GetFormat(), texture.GetMipmapCount()) > texture.GetDataSize())
        abort();
    texture.Apply(true);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t which = (data[0] & 3) % 3;
    const int32_t kind = ((data[0] >> 2) & 3) % 3;
    GetGraphicsCaps().npotTextures = (data[0] & 16) != 0 ? kNPOTRestricted : kNPOTFull;

    Object* object = Object::Produce(kClasses[which], kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    Read(*object, data + 1, size - 1, kind, *s_Trees[which]);
    if (which == 2)
    {
        Texture3D& texture = static_cast<Texture3D&>(*object);
        texture.AwakeFromLoad(kDidLoadFromDisk);
        CheckTexture3D(texture);
    }
    else
    {
        Texture2D& texture = static_cast<Texture2D&>(*object);
        texture.SetStreamData(StreamingInfo());
        texture.AwakeFromLoad(kDidLoadFromDisk);
        CheckTexture2D(texture);
    }
    Object::DestroySingleObject(object);
    return 0;
}

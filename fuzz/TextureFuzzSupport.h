#pragma once
// The engine of the texture fuzz targets: memory, runtime initialisations,
// every class, a silent console, and a recording device that reads every
// byte it is handed, so that a size past the pixels is an address-sanitizer
// report rather than a silent pass. Stopped at exit, so that the leak check
// finds only what the runs left behind.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

class TouchingTextureDevice : public RecordingGfxDevice
{
public:
    TouchingTextureDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) { SetLogging(false); }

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

inline TouchingTextureDevice*& TextureFuzzDevice()
{
    static TouchingTextureDevice* s_Device = nullptr;
    return s_Device;
}

inline int DropTextureFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

// Undoes StartTextureFuzzEngine; a target with state of its own frees it first.
inline void StopTextureFuzzEngine()
{
    SetGfxDevice(nullptr);
    delete TextureFuzzDevice();
    TextureFuzzDevice() = nullptr;
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

// Starts the engine with textures of at most 4096 texels a side; the target
// registers its own clean-up at exit (ending with StopTextureFuzzEngine).
inline void StartTextureFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    SetConsoleHook(&DropTextureFuzzConsoleLine);
    GetGraphicsCaps().maxTextureSize = 4096;
    TextureFuzzDevice() = new TouchingTextureDevice();
    SetGfxDevice(TextureFuzzDevice());
}


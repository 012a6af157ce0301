/*
 * Gives each texture test a device that records calls instead of drawing. The fixture saves the
 * global capabilities, overwrites a few of them, installs its device and resets the texture
 * settings; its destructor undoes this. Code under test then reaches the device through the global
 * pointer, and a test looks at the outcome through the log lines or the kept bytes. Objects held
 * by an ObjectPtr inside a test body are destroyed before the fixture, so the device is still
 * installed when they go.
 */
#pragma once
// Shared pieces of the texture tests: a recording device that also keeps
// the bytes of every upload, installed for the duration of a test with
// capabilities of a full-featured device (restored afterwards), and
// textures made and destroyed through the registry.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "tests/Support/LogCapture.h"

// The recording device, keeping each texture's last uploaded bytes.
class UploadKeepingDevice : public RecordingGfxDevice
{
public:
    UploadKeepingDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) {}

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace) override
    {
        // The log line has only the size of the data, so the bytes are copied here before the call
        // is passed on.
        Keep(texture, data, dataSize);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, textureKind, colorSpace);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                           int32_t colorSpace) override
    {
        Keep(texture, data, dataSize);
        RecordingGfxDevice::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                              uploadFlags, colorSpace);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override
    {
        Keep(texture, data, dataSize);
        RecordingGfxDevice::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                            uploadFlags);
    }

    // A later upload to the same ID replaces the entry. Reading an unknown ID with [] adds an
    // empty one, so a missing upload looks like one without data.
    std::map<TextureID, std::vector<uint8_t>> uploaded;

private:
    // Null data is kept as an empty vector whatever the size says, which avoids arithmetic on a
    // null pointer.
    void Keep(TextureID texture, const uint8_t* data, size_t size)
    {
        uploaded[texture] = data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }
};

struct ObjectDelete
{
    void operator()(Object* object) const { Object::DestroySingleObject(object); }
};
template<class T>
using ObjectPtr = std::unique_ptr<T, ObjectDelete>;

// The caller owns the result. The cast is unchecked and relies on Produce making the class that
// T's own class ID names.
template<class T>
ObjectPtr<T> MakeObject()
{
    return ObjectPtr<T>(
        static_cast<T*>(Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
}

// Every test runs with the device installed; capabilities and the texture
// quality knobs are restored afterwards.
class TextureDeviceTest : public testing::Test
{
protected:
    // The capabilities are copied in the initializer, before the body changes the global ones
    // through its reference.
    TextureDeviceTest() : savedCaps(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 4096;
        caps.npotTextures = kNPOTFull;
        caps.has3DTexture = true;
        caps.needsPOTCompressedTextures = false;
        SetGfxDevice(&device);
        Texture::ResetGlobalSettings();
    }
    ~TextureDeviceTest() override
    {
        // The settings are reset while the device is still installed. The device must then be
        // uninstalled here, because it is a member and is destroyed right after this body.
        Texture::ResetGlobalSettings();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
    }

    // The log lines starting with the prefix.
    std::vector<std::string> Logged(const std::string& prefix) const
    {
        // Lines are copied, so the result outlives a ClearLog. Callers end the prefix with a comma
        // and a space, so that ID 5 does not also match 51.
        std::vector<std::string> lines;
        for (const std::string& line : device.GetLog())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        return lines;
    }

    UploadKeepingDevice device;
    GraphicsCaps savedCaps;
};

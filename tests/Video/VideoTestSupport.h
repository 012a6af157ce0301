#pragma once
// What the video suites share: an OpenGL ES device on the host's context
// (level 2), made current with the rendering API selected as OpenGL ES 3,
// and a read-back of a GL texture's first pixel through a framebuffer.

#include <cstdint>

#include <gtest/gtest.h>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Platform/CoreVideo/CoreMedia.h"

class VideoDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHostSelectedRenderingAPI(apiOpenGLES3);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            SetGfxDevice(nullptr);
            DestroyGfxDevice(device);
        }
        ForgetSelectedRenderingAPI();
        EXPECT_EQ(CVPixelBufferGetLiveCount(), 0) << "every pixel buffer released";
    }

    // The RGBA of the texture's pixel (0, 0).
    uint32_t ReadTexturePixel(uint32_t texture)
    {
        ApiGLES& api = device->GetApi();
        GLuint framebuffer = 0;
        api.glGenFramebuffers(1, &framebuffer);
        api.BindFramebuffer(1, framebuffer);
        api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        uint8_t rgba[4] = {};
        api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        api.BindFramebuffer(1, 0);
        api.DeleteFramebuffer(framebuffer, 0);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }

    // A BGRA image of one colour.
    static CVPixelBufferRef FlatImage(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b)
    {
        CVPixelBufferRef image = CVPixelBufferCreate(width, height);
        uint8_t* pixels = CVPixelBufferGetBaseAddress(image);
        for (int32_t i = 0; i < width * height; ++i)
        {
            pixels[i * 4] = b;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = r;
            pixels[i * 4 + 3] = 255;
        }
        return image;
    }

    GfxDeviceGLES* device = nullptr;
};

// A camera's delegate that keeps the latest frame until the next one
// arrives, as one that shows it would (with the frame being made and one
// waiting for the main thread, up to three are held at once).
struct SteadyDelegate
{
    CMSampleBufferRef latest = nullptr;
    int32_t seen = 0;

    ~SteadyDelegate() { CMSampleBufferRelease(latest); }
    static void OnSample(void* delegate, CMSampleBufferRef sample)
    {
        SteadyDelegate& steady = *static_cast<SteadyDelegate*>(delegate);
        CMSampleBufferRelease(steady.latest);
        steady.latest = CMSampleBufferRetain(sample);
        ++steady.seen;
    }
};

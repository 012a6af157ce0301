// The OpenGL ES device driven by the render thread: its EGL context moves
// to the thread at start-up, to the main thread while the device is lent
// (10117) and back with it (10116), and to the destroying thread at the end.
#include <EGL/egl.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"

namespace
{
GfxDevice* CreateHandOverTestDeviceGLES(GfxDeviceRenderer, int32_t)
{
    return CreateTestDeviceGLES(GetDeviceTestLevel());
}
}

TEST(GfxDeviceWorkerGLES, TheContextMovesWithTheDevice)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateHandOverTestDeviceGLES);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
    GfxCommandWriter writer(&stream);
    GfxDeviceWorker* worker = CreateGfxDeviceWorker(4, &stream);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(worker->Startup(kGfxRendererOpenGLES3x, true, 0));
    ASSERT_NE(device, nullptr);
    writer.FinishRendering();
    worker->WaitForReply();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    writer.AcquireThreadOwnership();
    worker->WaitForReply();
    device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    GLint maxTextureSize = 0;
    device->GetApi().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_GT(maxTextureSize, 0);
    EXPECT_EQ(device->GetApi().glGetError(), GLenum(GL_NO_ERROR));

    device->ReleaseThreadOwnership();
    writer.ReleaseThreadOwnership();
    worker->WaitForReply();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    // The thread draws with the context again.
    writer.Clear(kGfxClearAll, ColorRGBAf{0, 0, 0, 1}, 1.0f, 0);
    writer.FinishRendering();
    worker->WaitForReply();

    writer.Quit();
    worker->WaitForReply();
    SetGfxDevice(nullptr);
    TAVIX_DELETE(worker, kMemGfxThread);
    // The device was destroyed here, with the context current here.
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
}

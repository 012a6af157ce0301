#pragma once
// The OpenGL ES device on Mesa for tests: each test gets a fresh device,
// initialised through the test shell (support/TestShellGLES.h) at the
// process's GL level and installed as the current device. The level is 2
// (ES 3) unless MESA_GLES_VERSION_OVERRIDE=2.0 makes it 1; each level is its
// own ctest entry.

#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

int32_t GetDeviceTestLevel();
// The level of compute tests: 3 (ES 3.1, compute) unless the override asks
// for ES 2.0 (level 1) or ES 3.0 (level 2, no compute).
int32_t GetComputeTestLevel();

// A device initialised at the level and installed as the current device;
// null when initialisation failed.
GfxDeviceGLES* CreateTestDeviceGLES(int32_t level);
void DestroyTestDeviceGLES(GfxDeviceGLES*& device);

class DeviceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        level = ChooseLevel();
        device = CreateTestDeviceGLES(level);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override { DestroyTestDeviceGLES(device); }
    virtual int32_t ChooseLevel() { return GetDeviceTestLevel(); }

    ApiGLES& Api() { return device->GetApi(); }
    DeviceStateGLES& State() { return device->GetDeviceState(); }
    GLint GetInteger(GLenum name)
    {
        GLint value = 0;
        Api().glGetIntegerv(name, &value);
        return value;
    }

    int32_t level = 0;
    GfxDeviceGLES* device = nullptr;
};

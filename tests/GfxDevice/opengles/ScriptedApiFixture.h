#pragma once
// An ApiGLES over a scripted driver, with its own capability record.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/support/ScriptedDriverGLES.h"

class ScriptedApiFixture : public ::testing::Test
{
protected:
    // Loads the entry points for the level (the level the extension queries
    // read is the record's).
    void Load(int32_t level)
    {
        caps.gles.featureLevel = level;
        api.LoadEntryPoints(level);
    }

    template<class Slot>
    static void* Address(Slot slot)
    {
        return reinterpret_cast<void*>(slot);
    }

    ScriptedDriverGLES driver;
    GraphicsCaps caps;
    ApiGLES api{caps};
};

// An ApiGLES over a scripted driver after the state reset, with caching on
// and the reset's calls cleared. Tests set capability fields before Start.
class ScriptedStateFixture : public ScriptedApiFixture
{
protected:
    ScriptedStateFixture()
    {
        caps.maxTexImageUnits = 8;
        caps.gles.maxVertexAttributes = 11;
        caps.gles.hasSamplerObjects = true;
        caps.gles.hasCopyBuffer = true;
        caps.gles.hasUniformBuffers = true;
        caps.gles.maxUniformBufferBindings = 16;
        caps.gles.hasSeparateReadDrawFramebuffers = true;
        caps.gles.hasBlitFramebuffer = true;
        caps.hasInstancing = true;
        caps.has3DTexture = true;
    }

    void Start(int32_t level = 2)
    {
        Load(level);
        api.GetTranslate().Init(caps, level);
        api.InitState(0, defaultVertexArray);
        driver.calls.clear();
    }

    GLuint defaultVertexArray = 0;
};

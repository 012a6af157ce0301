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

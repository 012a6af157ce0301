#pragma once
// The GL variant this process runs (one ctest entry each: the GL version
// comes from the environment, the options from the command line) and a
// fixture with an ApiGLES initialised on Mesa for it.
//
//   level 2 (ES 3 context)             the default
//   level 1 (ES 2 context)             MESA_GLES_VERSION_OVERRIDE=2.0
//   level 2 with "-no-extensions"
//   level 2 with "-force-clamped"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

// A framebuffer whose colour 0 is a new RGBA8 texture of the size (texture 0
// and framebuffer 0 when it is not complete).
struct MesaColorTarget
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
};
MesaColorTarget CreateColorTarget(ApiGLES& api, int32_t width, int32_t height);
void DeleteColorTarget(ApiGLES& api, MesaColorTarget& target);
// The framebuffer's colour 0 as RGBA bytes, bottom row first (the read
// binding is restored).
std::vector<uint8_t> ReadColor(ApiGLES& api, GLuint framebuffer, int32_t width, int32_t height);

enum class MesaVariant
{
    kLevel2,
    kLevel1,
    kNoExtensions,
    kClamped,
};

MesaVariant GetMesaVariant();
int32_t GetMesaVariantLevel();

template<MesaVariant Variant>
class MesaFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetMesaVariant() != Variant)
            GTEST_SKIP() << "another GL variant runs in this process";
        level = GetMesaVariantLevel();
        ASSERT_TRUE(api.Init(level));
    }

    // The state reset for the headless context, which has no framebuffer of
    // its own (name 0 reports GL_FRAMEBUFFER_UNDEFINED).
    void ResetState() { api.InitState(0, defaultVertexArray); }

    GraphicsCaps caps;
    ApiGLES api{caps};
    int32_t level = 0;
    GLuint defaultVertexArray = 0;
};

using MesaLevel2Test = MesaFixture<MesaVariant::kLevel2>;
using MesaLevel1Test = MesaFixture<MesaVariant::kLevel1>;
using MesaNoExtensionsTest = MesaFixture<MesaVariant::kNoExtensions>;
using MesaClampedTest = MesaFixture<MesaVariant::kClamped>;

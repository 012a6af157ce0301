#pragma once
// The GL variant this process runs (one ctest entry each; the capabilities
// and the format table are computed once per process) and a fixture with an
// ApiGLES initialised on Mesa for it.
//
//   level 2 (ES 3 context)             the default
//   level 1 (ES 2 context)             MESA_GLES_VERSION_OVERRIDE=2.0
//   level 2 with "-no-extensions"
//   level 2 with "-force-clamped"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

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

    GraphicsCaps caps;
    ApiGLES api{caps};
    int32_t level = 0;
};

using MesaLevel2Test = MesaFixture<MesaVariant::kLevel2>;
using MesaLevel1Test = MesaFixture<MesaVariant::kLevel1>;
using MesaNoExtensionsTest = MesaFixture<MesaVariant::kNoExtensions>;
using MesaClampedTest = MesaFixture<MesaVariant::kClamped>;

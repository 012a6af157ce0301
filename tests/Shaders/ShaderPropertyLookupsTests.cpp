/*
 * Checks which store answers a property lookup: the material sheet comes before the global one,
 * built-in values are found under their own names, and a fallback is given when nothing matches.
 * The fixture fills all three stores before each test with values that differ, so a result shows
 * where it came from. The source word that a lookup reports is compared as well; it pairs the
 * origin with a byte offset for sheet values or an index for built-ins. The texture callback is
 * installed globally, so SetUp and TearDown have to stay paired.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/Shaders/ShaderPropertyLookups.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "tests/Shaders/ShaderTestSupport.h"

namespace
{
// The ID depends on the dimension, so a test can tell that the default for the requested dimension
// was asked for: dimension d gives 50 + d.
TextureID LookupDefaultTexture(int32_t dimension) { return 50 + dimension; }

uint64_t Word(ShaderPropertySource source, int32_t index) { return MakeShaderPropertySourceWord(source, index); }

class ShaderPropertyLookups : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static because only its address is installed, and the lookups use it after SetUp has
        // returned.
        static const ShaderTextureServices services{nullptr, &LookupDefaultTexture, nullptr};
        SetShaderTextureServices(&services);
        m_Builtins.SetVectorParam(kShaderVecTime, Vector4f(0.1f, 2, 4, 6));
        Matrix4x4f view;
        view.SetIdentity();
        view[14] = 3.0f;
        m_Builtins.SetMatrixParam(kShaderMatView, view);
        m_Builtins.SetTextureParam(kShaderTexWhite, 40, kTexDim2D);

        m_Material.SetFloat(Name("_Shared"), false, 1.0f);
        m_Global.SetFloat(Name("_Other"), false, 5.0f);  // moves "_Shared" in the global value buffer
        m_Global.SetFloat(Name("_Shared"), false, 2.0f);
        m_Global.SetFloat(Name("_GlobalOnly"), false, 3.0f);
        m_Global.SetVector(Name("_Tint"), Vector4f(1, 2, 3, 4), false);
    }
    void TearDown() override { SetShaderTextureServices(nullptr); }

    BuiltinParamValues m_Builtins;
    ShaderPropertySheet m_Material{kMemMaterial};
    ShaderPropertySheet m_Global{kMemShader};
    ShaderPropertySheets Sheets() { return ShaderPropertySheets(&m_Material, &m_Global, &m_Builtins); }
};

TEST_F(ShaderPropertyLookups, ValuesComeFromMaterialThenGlobalWithBuiltinsByName)
{
    struct Case
    {
        const char* name;
        float value;
        uint64_t source;
    };
    // In the global sheet "_Other" takes bytes 0 to 3, "_Shared" 4 to 7 and "_GlobalOnly" starts
    // at 8, which is the index expected here. "_Time" is a vector, and a float lookup gives its x,
    // 0.1.
    const Case floats[] = {
        {"_Shared", 1.0f, Word(kShaderPropertyFromMaterial, 0)},
        {"_GlobalOnly", 3.0f, Word(kShaderPropertyFromGlobal, 8)},
        {"_Time", 0.1f, Word(kShaderPropertyFromBuiltin, kShaderVecTime)},
        {"_Nowhere", 0.0f, Word(kShaderPropertyNotFound, -1)},
    };
    for (const Case& c : floats)
    {
        uint64_t source = 0;
        EXPECT_EQ(LookupFloatProperty(Sheets(), Name(c.name), &source), c.value) << c.name;
        EXPECT_EQ(source, c.source) << c.name;
    }
    uint64_t source = 0;
    // Name -1 gives the same 0 as an unknown name, but its source word tells the two apart.
    EXPECT_EQ(LookupFloatProperty(Sheets(), -1, &source), 0.0f);
    EXPECT_EQ(source, Word(kShaderPropertyNoName, -1));

    const Vector4f fallback(7, 7, 7, 7);
    EXPECT_EQ(LookupVectorProperty(Sheets(), Name("_Tint"), fallback, &source), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(LookupVectorProperty(Sheets(), Name("_Time"), fallback, &source), Vector4f(0.1f, 2, 4, 6));
    EXPECT_EQ(LookupVectorProperty(Sheets(), -1, fallback, &source), fallback);
    // "_Shared" exists only as a float, so the vector lookup finds nothing. A valid name that is
    // not found gives zero; the fallback is returned just for name -1.
    EXPECT_EQ(LookupVectorProperty(Sheets(), Name("_Shared"), fallback, &source), Vector4f::zero);
    EXPECT_EQ(source, Word(kShaderPropertyNotFound, -1));

    const Matrix4x4f& view = LookupMatrixProperty(Sheets(), Name(GetBuiltinMatrixName(kShaderMatView)),
                                                  GetDefaultShaderMatrix(), &source);
    EXPECT_EQ(view[14], 3.0f);
    EXPECT_EQ(source, Word(kShaderPropertyFromBuiltin, kShaderMatView));
    // Comparing addresses shows that the caller's default comes back by reference, not as a copy.
    EXPECT_EQ(&LookupMatrixProperty(Sheets(), Name("_Nowhere"), GetDefaultShaderMatrix(), &source),
              &GetDefaultShaderMatrix());

    // Without built-in values a built-in name is looked for in the sheets.
    EXPECT_EQ(LookupFloatProperty(ShaderPropertySheets(&m_Material, &m_Global, nullptr), Name("_Time"), &source), 0.0f);
    EXPECT_EQ(source, Word(kShaderPropertyNotFound, -1));
}

TEST_F(ShaderPropertyLookups, TexturesNeedTheirDimensionAndFallBackToBuiltinDefaults)
{
    const int32_t white = Name("white");
    uint64_t source = 0;
    int32_t sourceName = 0;
    EXPECT_EQ(LookupTextureProperty(Sheets(), white, kTexDim2D, &source, &sourceName), 40);
    EXPECT_EQ(source, Word(kShaderPropertyFromBuiltin, kShaderTexWhite));
    // The built-in "white" is 2D, so a cube request passes it over and ends at the callback's
    // default.
    EXPECT_EQ(LookupTextureProperty(Sheets(), white, kTexDimCube, &source), LookupDefaultTexture(kTexDimCube));
    EXPECT_EQ(source, Word(kShaderPropertyNotFound, -1));

    // A material texture of another dimension yields to its built-in default.
    const int32_t detail = Name("_Detail");
    const int32_t record = m_Material.AddTextureProperty(detail, white, kTexDimAny);
    m_Material.SetTextureByID(detail, 11, kTexDimCube);
    EXPECT_EQ(LookupTextureProperty(Sheets(), detail, kTexDim2D, &source, &sourceName), 40);
    EXPECT_EQ(source, Word(kShaderPropertyFromBuiltin, kShaderTexWhite));
    EXPECT_EQ(sourceName, white);
    // kTexDimAny accepts the cube texture that the 2D request above refused, so the material's own
    // record answers and the source name is the property itself.
    EXPECT_EQ(LookupTextureProperty(Sheets(), detail, kTexDimAny, &source, &sourceName), 11);
    EXPECT_EQ(source, Word(kShaderPropertyFromMaterial, record));
    EXPECT_EQ(sourceName, detail);

    // An unset material texture without a default goes on to the global one.
    m_Material.SetTextureByID(Name("_Ramp"), 0, 0);
    m_Global.SetTextureByID(Name("_Ramp"), 12, kTexDim2D);
    EXPECT_EQ(LookupTextureProperty(Sheets(), Name("_Ramp"), kTexDim2D, &source), 12);
    EXPECT_EQ(source, Word(kShaderPropertyFromGlobal, m_Global.FindPropertyOffset(Name("_Ramp"))));
    EXPECT_EQ(LookupTextureProperty(Sheets(), -1, kTexDim3D, &source), LookupDefaultTexture(kTexDim3D));
    EXPECT_EQ(source, Word(kShaderPropertyNoName, -1));
}

TEST_F(ShaderPropertyLookups, BuffersCountWhenTheyHoldOne)
{
    // A buffer value of 0 means that none is held, so the material entry does not hide the global
    // 5.
    m_Material.SetBuffer(Name("_Data"), 0);
    m_Global.SetBuffer(Name("_Data"), 5);
    uint64_t source = 0;
    EXPECT_EQ(LookupBufferProperty(Sheets(), Name("_Data"), 0, &source), 5u);
    EXPECT_EQ(GetShaderPropertySource(source), kShaderPropertyFromGlobal);
    EXPECT_EQ(LookupBufferProperty(Sheets(), Name("_NoData"), 3, &source), 3u);
    EXPECT_EQ(source, Word(kShaderPropertyNotFound, -1));
}
}

// The values a pass binds on a threadable device are packed once and kept
// while nothing they were read from changes: after every kind of change the
// bound bytes must equal a fresh packing of the bound programs' parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "tests/Materials/MaterialTestSupport.h"

namespace
{
// A fragment program in two variants (with and without KW_WIDE).
const char* const kKeywordShader =
    "Shader \"Test/Packed\" { Properties { _Tint (\"Tint\", Color) = (1, 0, 0, 1) }\n"
    "SubShader { Pass { Program \"vp\" { SubProgram \"gles\" { GpuProgramIndex 0 } }\n"
    "Program \"fp\" { SubProgram \"gles\" { Keywords { \"KW_WIDE\" } GpuProgramIndex 1 }\n"
    "SubProgram \"gles\" { Keywords { } GpuProgramIndex 2 } } } } }";

class PackedValuesTest : public MaterialTest
{
protected:
    PackedValuesTest()
    {
        packed = MakeShaderAsset(kKeywordShader, {TestProgram{}, TestProgram{{"KW_WIDE"}}, TestProgram{}});
        AddParameters(*packed);
    }
    ~PackedValuesTest() override { GetDefaultPassContext().properties.Clear(false); }

    // Every variant of the fragment program reads _Tint (four columns under
    // KW_WIDE, one elsewhere), _Glow, which only the global sheet holds, and
    // the built-in _Time.
    static void AddParameters(Shader& shader)
    {
        Tessary::Program* fragment =
            shader.GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderFragment);
        ASSERT_NE(fragment, nullptr);
        for (int32_t i = 0; i < fragment->GetVariantCount(); ++i)
        {
            GpuProgramParameters& parameters = fragment->GetVariant(i)->GetParameters();
            const bool wide = !fragment->GetVariant(i)->GetKeywords().IsEmpty();
            parameters.AddVectorParam(0, 0, wide ? 4 : 1, "_Tint");
            parameters.AddVectorParam(1, 0, 4, "_Glow");
            parameters.AddVectorParam(2, 0, 4, "_Time");
        }
    }

    // Applies pass 0 and checks the bound bytes of every stage against a
    // fresh packing; returns the fragment stage's bound parameters.
    const GpuProgramParameters* ApplyAndExpectCurrent(Material& material, const char* after)
    {
        ShaderPassContext& context = GetDefaultPassContext();
        EXPECT_NE(material.ApplyPass(0, context, 0), nullptr) << after;
        for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        {
            const GpuProgramParameters* parameters = device.GetLastStageParameters(stage);
            if (parameters == nullptr)
                continue;
            dynamic_array<uint8_t> fresh(kMemShader);
            const_cast<GpuProgramParameters*>(parameters)->PrepareValues(
                &material.GetSharedMaterialData().properties, &context.properties, fresh, 0, nullptr, nullptr);
            EXPECT_EQ(0, std::memcmp(fresh.data(), device.GetLastStageValues(stage), fresh.size()))
                << after << ", stage " << stage;
        }
        return device.GetLastStageParameters(kShaderFragment);
    }

    ShaderAssetPtr packed;
};
}

TEST_F(PackedValuesTest, PropertyWritesReachTheNextDraw)
{
    MaterialPtr material = NewMaterial(packed.get());
    ApplyAndExpectCurrent(*material, "first draw");
    ApplyAndExpectCurrent(*material, "unchanged");
    material->SetColor(Name("_Tint"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    ApplyAndExpectCurrent(*material, "SetColor");
    material->SetFloat(Name("_Tint"), 3.0f);
    ApplyAndExpectCurrent(*material, "SetFloat");
    // A second material through the same pass, then the first again.
    MaterialPtr other = NewMaterial(packed.get());
    other->SetColor(Name("_Tint"), ColorRGBAf(0, 1, 0, 1));
    ApplyAndExpectCurrent(*other, "the other material");
    ApplyAndExpectCurrent(*material, "the first material again");
}

TEST_F(PackedValuesTest, GlobalPropertyChangesReachTheNextDraw)
{
    MaterialPtr material = NewMaterial(packed.get());
    ShaderPropertySheet& global = GetDefaultPassContext().properties;
    ApplyAndExpectCurrent(*material, "no global yet");
    global.SetVector(Name("_Glow"), Vector4f(1, 2, 3, 4), false);
    ApplyAndExpectCurrent(*material, "global set");
    global.SetVector(Name("_Glow"), Vector4f(5, 6, 7, 8), false);
    ApplyAndExpectCurrent(*material, "global changed");
    global.Clear(false);
    ApplyAndExpectCurrent(*material, "globals cleared");
}

TEST_F(PackedValuesTest, AKeywordChangeBindsTheOtherVariantsValues)
{
    MaterialPtr material = NewMaterial(packed.get());
    material->SetColor(Name("_Tint"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    const GpuProgramParameters* narrow = ApplyAndExpectCurrent(*material, "without keyword");
    material->EnableKeyword("KW_WIDE");
    const GpuProgramParameters* wide = ApplyAndExpectCurrent(*material, "KW_WIDE");
    EXPECT_NE(narrow, wide);
    material->DisableKeyword("KW_WIDE");
    EXPECT_EQ(ApplyAndExpectCurrent(*material, "keyword off again"), narrow);
    // A global keyword chooses the same way.
    GetDefaultPassContext().keywords = ShaderKeywordSet::FromString("KW_WIDE");
    EXPECT_EQ(ApplyAndExpectCurrent(*material, "global keyword"), wide);
    GetDefaultPassContext().keywords = ShaderKeywordSet();
}

TEST_F(PackedValuesTest, AReloadedShaderBindsItsNewPrograms)
{
    MaterialPtr material = NewMaterial(packed.get());
    material->SetColor(Name("_Tint"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    ApplyAndExpectCurrent(*material, "before the reload");
    // New data read into the same asset, as a reload from disk does.
    const std::vector<uint8_t> blob =
        MakeSubProgramBlob({TestProgram{{}, "vertex 2"}, TestProgram{{"KW_WIDE"}, "wide 2"}, TestProgram{{}, "narrow 2"}});
    dynamic_array<uint8_t> compressed(kMemShader);
    ASSERT_TRUE(CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), compressed));
    ASSERT_TRUE(packed->SetCompressedSubProgramData(compressed.data(), uint32_t(compressed.size()),
                                                    uint32_t(blob.size())));
    packed->AssignScript(kKeywordShader);
    packed->ParseIfNeeded();
    AddParameters(*packed);
    EXPECT_NE(ApplyAndExpectCurrent(*material, "after the reload"), nullptr);
}

TEST_F(PackedValuesTest, BuiltinValueWritesReachTheNextDraw)
{
    MaterialPtr material = NewMaterial(packed.get());
    ApplyAndExpectCurrent(*material, "first draw");
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecTime, Vector4f(9, 8, 7, 6));
    ApplyAndExpectCurrent(*material, "built-in set");
    device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecTime).x = 1.5f;
    ApplyAndExpectCurrent(*material, "built-in written in place");
}

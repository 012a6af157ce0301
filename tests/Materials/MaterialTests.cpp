// Material on the recording device: building against the shader's
// defaults, setters and rebuilds, keywords, the render queue, copy-on-write
// of the shared data, instantiation and passes.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Materials/MaterialTestSupport.h"

TEST_F(MaterialTest, AMaterialWithoutShaderBuildsAgainstTheErrorShader)
{
    // No SetShader call is made here, so the shader comes from the one the fixture installed with
    // SetErrorShader.
    MaterialPtr material = NewMaterial();
    EXPECT_EQ(material->GetShader(), errorShader.get());
    EXPECT_TRUE(material->HasProperty(Name("_ErrorColor")));
    EXPECT_FALSE(material->HasProperty(Name("_Tint")));
    // The green of 0.5 is written in the error shader's property default, (1, 0.5, 1, 1), so the
    // sheet was built from that shader's defaults.
    EXPECT_EQ(material->GetColor(Name("_ErrorColor")).g, 0.5f);
}

TEST_F(MaterialTest, AnUnsavedColourLivesOnlyUntilTheNextBuild)
{
    MaterialPtr material = NewMaterial(shader.get());
    // Both stores are emptied: the saved properties, which a build reads, and the built sheet,
    // which the getters read.
    material->GetSavedProperties().Clear();
    material->ClearProperties();
    // Never built: the build inside SetColor saves the default, then the
    // built sheet takes the new value.
    material->SetColor(Name("_Tint"), ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(material->GetColor(Name("_Tint")), ColorRGBAf(0, 0, 1, 1));
    ASSERT_NE(material->GetSavedProperties().FindColor(Name("_Tint")), nullptr);
    // The two stores now disagree: the sheet answers blue while the saved entry holds the shader's
    // default red.
    EXPECT_EQ(*material->GetSavedProperties().FindColor(Name("_Tint")), ColorRGBAf(1, 0, 0, 1));
    // The awake rebuilds the sheet from the saved values, so blue is lost and red returns. From
    // here on a saved _Tint exists, and the next SetColor updates it too.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(material->GetColor(Name("_Tint")), ColorRGBAf(1, 0, 0, 1));

    // A saved colour keeps the new value across rebuilds.
    material->SetColor(Name("_Tint"), ColorRGBAf(0, 1, 0, 1));
    material->SetShader(shader.get());
    EXPECT_EQ(material->GetColor(Name("_Tint")), ColorRGBAf(0, 1, 0, 1));
    // A name that the shader does not have reads as zero in each component and is no error.
    EXPECT_EQ(material->GetFloat(Name("_Missing")), 0.0f);
    EXPECT_EQ(material->GetColor(Name("_Missing")), ColorRGBAf(0, 0, 0, 0));
}

TEST_F(MaterialTest, EnablingAKeywordTwiceChangesItOnce)
{
    MaterialPtr material = NewMaterial(shader.get());
    material->EnableKeyword("KW_ONE");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_ONE");
    EXPECT_TRUE(material->GetSharedMaterialData().HashesStale());
    // Brings the hashes up to date so that the repeated enable below can be seen to leave them
    // alone.
    material->UpdateHashes();
    material->EnableKeyword("KW_ONE");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_ONE");
    // Enabling a keyword that is already on must not mark the hashes stale, or each repeated call
    // would cost a new hash.
    EXPECT_FALSE(material->GetSharedMaterialData().HashesStale());
    material->EnableKeyword("KW_TWO");
    material->DisableKeyword("KW_ONE");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_TWO");
    // Disabling a keyword that is no longer there changes nothing.
    material->DisableKeyword("KW_ONE");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_TWO");
}

TEST_F(MaterialTest, SetShaderTakesTheShadersQueueAsTheOverride)
{
    MaterialPtr material = NewMaterial();
    material->SetShader(shader.get());
    // The test shader has no Queue tag, so 2000 is the queue it reports by default, and SetShader
    // copies it into the material's own override.
    EXPECT_EQ(material->GetCustomRenderQueue(), 2000);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    material->SetCustomRenderQueue(3000);
    material->SetShader(nullptr);
    // A null shader brings no queue of its own, so the override of 3000 stays.
    EXPECT_EQ(material->GetCustomRenderQueue(), 3000);
    // The stored reference is really null. GetShader below resolves it to the error shader without
    // storing that shader in the material.
    EXPECT_TRUE(material->GetShaderPPtr().IsNull());
    // Without a shader the error shader stands in.
    EXPECT_EQ(material->GetShader(), errorShader.get());
}

TEST_F(MaterialTest, ARenderNodeKeepsTheValuesItAcquired)
{
    MaterialPtr material = NewMaterial(shader.get());
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    // One reference belongs to the material and one to this test. A count above one is what forces
    // the next write to make a copy.
    ASSERT_EQ(held->GetRefCount(), 2);
    material->SetFloat(Name("_Amount"), 7.0f);
    const ShaderPropertySheet& old = held->properties;
    // The held data still has the shader's default of 0.25, although the material has moved on to
    // 7.
    EXPECT_EQ(old.GetFloatAt(old.FindEntry(kShaderPropertyFloat, Name("_Amount"))), 0.25f);
    EXPECT_EQ(material->GetFloat(Name("_Amount")), 7.0f);
    EXPECT_NE(&material->GetSharedMaterialData(), held);
    // The material gave up its reference when it split off its copy, which leaves the test's own.
    EXPECT_EQ(held->GetRefCount(), 1);
    // This drops the last reference, so held must not be used after it.
    held->Release();
    // Nobody else holds the copy: writes go in place.
    SharedMaterialData* own = &material->GetSharedMaterialData();
    material->SetFloat(Name("_Amount"), 8.0f);
    EXPECT_EQ(&material->GetSharedMaterialData(), own);
}

TEST_F(MaterialTest, HashesGoStaleOnlyForPropertiesTheStateReads)
{
    MaterialPtr material = NewMaterial(shader.get());
    // The key is taken while _ZWrite still has its default of 1.
    const int32_t key = material->GetSharedMaterialData().renderStateKey;
    // No render state in the shader reads _Amount, so the hashes remain valid after this write.
    material->SetFloat(Name("_Amount"), 3.0f);
    EXPECT_FALSE(material->GetSharedMaterialData().HashesStale());
    // The pass says ZWrite [_ZWrite], which makes the render state depend on this property.
    material->SetFloat(Name("_ZWrite"), 0.0f);
    EXPECT_TRUE(material->GetSharedMaterialData().HashesStale());
    // Acquiring refreshes stale hashes first, so a holder gets data whose key already fits the new
    // value.
    SharedMaterialData* acquired = material->AcquireSharedMaterialData();
    EXPECT_FALSE(acquired->HashesStale());
    EXPECT_NE(acquired->renderStateKey, key);
    acquired->Release();
}

TEST_F(MaterialTest, InstancesBelongToTheirOwner)
{
    MaterialPtr material = NewMaterial(shader.get());
    material->SetName("Base");
    material->SetFloat(Name("_Amount"), 2.0f);
    // The owners are plain materials. They serve here only as objects with different instance IDs.
    MaterialPtr ownerA = NewMaterial();
    MaterialPtr ownerB = NewMaterial();

    Material* copy = Material::GetInstantiatedMaterial(material.get(), *ownerA, true);
    // The returned pointer is raw, so a holder takes it over and destroys the instance at the end
    // of the test.
    MaterialPtr copyHolder(copy);
    EXPECT_STREQ(copy->GetName(), "Base (Instance)");
    EXPECT_EQ(copy->GetOwner(), ownerA->GetInstanceID());
    EXPECT_EQ(copy->GetFloat(Name("_Amount")), 2.0f);
    // The copy already belongs to ownerA, so the same pointer comes back and no further instance
    // is made.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, *ownerA, true), copy);

    // For ownerB the copy is somebody else's, so it is instantiated again and the suffix is added
    // a second time.
    Material* second = Material::GetInstantiatedMaterial(copy, *ownerB, true);
    MaterialPtr secondHolder(second);
    EXPECT_STREQ(second->GetName(), "Base (Instance) (Instance)");
    // A change to the copy leaves the source as it was.
    copy->SetFloat(Name("_Amount"), 5.0f);
    EXPECT_EQ(material->GetFloat(Name("_Amount")), 2.0f);
}

TEST_F(MaterialTest, ApplyingAPassTheShaderLacksIsRefused)
{
    MaterialPtr material = NewMaterial(shader.get());
    ShaderPassContext context;
    context.keywords = ShaderKeywordSet::FromString("KW_GLOBAL");
    material->EnableKeyword("KW_MATERIAL");
    // The device's counter keeps counting, so the test compares against the value from before the
    // call.
    const uint32_t before = device.GetFrameStats().GetDrawStats().setPassCalls;
    EXPECT_NE(material->ApplyPass(0, context, 0), nullptr);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().setPassCalls, before + 1);
    // The material's keywords were merged for the pass only.
    EXPECT_EQ(context.keywords, ShaderKeywordSet::FromString("KW_GLOBAL"));

    LogCapture log;
    // The shader has one SubShader with one pass, so 0 is the only valid value for either number.
    // One past the end, a too large last argument and a negative index each return null and log
    // one message, which makes three.
    EXPECT_EQ(material->ApplyPass(1, context, 0), nullptr);
    EXPECT_EQ(material->ApplyPass(0, context, 3), nullptr);
    EXPECT_EQ(material->ApplyPass(-1, context, 0), nullptr);
    EXPECT_EQ(log.Count("has no pass"), 3);
}

TEST_F(MaterialTest, CopiesTakeTheSourcesSavedValuesAndSettings)
{
    MaterialPtr material = NewMaterial(shader.get());
    material->SetFloat(Name("_Amount"), 4.0f);
    material->EnableKeyword("KW_COPY");
    material->SetLightmapFlags(2);
    MaterialPtr copy(Material::CreateCopy(*material, 0));
    EXPECT_EQ(copy->GetFloat(Name("_Amount")), 4.0f);
    EXPECT_EQ(copy->GetShaderKeywords(), "KW_COPY");
    EXPECT_EQ(copy->GetLightmapFlags(), 2u);
    // The keyword set in the shared data has to match as well as the string form, because the set
    // is stored beside the string.
    EXPECT_EQ(copy->GetSharedMaterialData().keywords, material->GetSharedMaterialData().keywords);
}


// A texture made at run time has no file behind its instance ID: every
// rebuild finds the live object, as a reference does, so the built sheet
// keeps binding it and GetTexture answers it.
TEST_F(MaterialTest, ARunTimeTextureSurvivesEveryRebuild)
{
    // MaterialPtr's deleter takes a Material, so the texture needs one of its own.
    struct TextureDelete
    {
        void operator()(Texture2D* texture) const { Object::DestroySingleObject(texture); }
    };
    std::unique_ptr<Texture2D, TextureDelete> texture(static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    const int32_t mainTex = Name("_MainTex");
    // Checks both ends of a binding: the object that GetTexture finds, and the texture ID recorded
    // in the built sheet. The text in after names the step that failed.
    auto expectBound = [&](Material& material, const char* after) {
        EXPECT_EQ(material.GetTexture(mainTex), texture.get()) << after;
        const ShaderPropertySheet& properties = material.GetSharedMaterialData().properties;
        const int32_t offset = properties.FindPropertyOffset(mainTex);
        // A failed ASSERT leaves only the lambda, which is enough to keep a negative offset from
        // being used in the next line.
        ASSERT_GE(offset, 0) << after;
        EXPECT_EQ(properties.GetTextureRecord(offset).textureID, texture->GetTextureID()) << after;
    };

    MaterialPtr material = NewMaterial(shader.get());
    material->SetTexture(mainTex, texture.get(), texture->GetInstanceID());
    expectBound(*material, "SetTexture");
    material->AwakeFromLoad(kDidLoadFromDisk);
    expectBound(*material, "AwakeFromLoad");
    material->SetShader(shader.get());
    expectBound(*material, "SetShader");
    // The script API's new Material(source) is this copy.
    MaterialPtr copy(Material::CreateCopy(*material, 0));
    expectBound(*copy, "CreateCopy");
    // Reset empties the saved properties: the texture goes with them.
    copy->Reset();
    EXPECT_EQ(copy->GetTexture(mainTex), nullptr);
    // Resetting the copy must not reach the source, even though a copy may begin with shared data.
    expectBound(*material, "the copy's reset");
}

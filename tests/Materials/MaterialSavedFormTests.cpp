// A material's saved form: the three reads against the write, the order of
// the written lists, what a never-built material saves, texture companions
// and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "tests/Materials/MaterialTestSupport.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// The position of a text in the bytes (npos when absent).
size_t Find(const std::vector<uint8_t>& bytes, const std::string& text)
{
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

class MaterialSavedFormTest : public MaterialTest
{
protected:
    // A material as the data builder makes one: every kind of saved value,
    // keywords, a tag and lightmap flags.
    MaterialPtr RichMaterial()
    {
        MaterialPtr material = NewMaterial(shader.get());
        material->SetName("Rich");
        material->SetFloat(Name("_Amount"), 0.75f);
        material->SetColor(Name("_Tint"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        material->SetTextureScaleAndOffset(Name("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
        // Written straight into the saved map, since the shader does not declare this name; the
        // read test checks that it is kept without becoming a property.
        material->GetSavedProperties().m_Colors[FastPropertyName{Name("_Undeclared")}] = ColorRGBAf(9, 8, 7, 6);
        material->EnableKeyword("KW_SAVED");
        material->SetLightmapFlags(1);
        material->SetCustomRenderQueue(2450);
        material->GetStringTagMap()[Tessary::GetShaderTagID("RenderType")] = Tessary::GetShaderTagID("Opaque");
        return material;
    }
};
}

TEST_F(MaterialSavedFormTest, EveryReadGivesBackTheWrittenBytes)
{
    MaterialPtr material = RichMaterial();
    const std::vector<uint8_t> bytes = WriteMaterial(*material);
    for (MaterialRead kind : {MaterialRead::kBinary, MaterialRead::kSwapped, MaterialRead::kVersioned})
    {
        // A fresh target for each kind of read, so a value that one kind misses cannot be left
        // over from the kind before.
        MaterialPtr read = ProducedMaterial();
        ReadMaterial(bytes, *read, kind);
        // Compared before AwakeFromLoad, so this covers just what the read itself stored; the
        // getters below are checked after waking.
        EXPECT_EQ(WriteMaterial(*read), bytes) << int(kind);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(read->GetFloat(Name("_Amount")), 0.75f) << int(kind);
        EXPECT_EQ(read->GetColor(Name("_Tint")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1)) << int(kind);
        EXPECT_EQ(read->GetShaderKeywords(), "KW_SAVED");
        EXPECT_EQ(read->GetSharedMaterialData().keywords, ShaderKeywordSet::FromString("KW_SAVED"));
        EXPECT_EQ(read->GetActualRenderQueue(), 2450);
        EXPECT_EQ(read->FindStringTag(Tessary::GetShaderTagID("RenderType")), Tessary::GetShaderTagID("Opaque"));
        // A saved colour the shader does not declare stays saved, unbuilt.
        EXPECT_FALSE(read->HasProperty(Name("_Undeclared")));
        ASSERT_NE(read->GetSavedProperties().FindColor(Name("_Undeclared")), nullptr);
    }
}

// The maps are keyed by name ID, but the written order must follow the text, as IDs depend on
// which name was interned first.
TEST_F(MaterialSavedFormTest, ListsAreWrittenInTheOrderOfTheirNames)
{
    // "_Zz" is interned before "_Aa": its ID is the smaller one.
    const int32_t late = Name("_ZzSavedFirst");
    const int32_t early = Name("_AaSavedSecond");
    // The test proves something only if ID order and name order disagree, so it stops here should
    // the IDs come out the other way round.
    ASSERT_LT(late, early);
    MaterialPtr material = NewMaterial(shader.get());
    material->GetSavedProperties().m_Floats[FastPropertyName{late}] = 1.0f;
    material->GetSavedProperties().m_Floats[FastPropertyName{early}] = 2.0f;
    const std::vector<uint8_t> bytes = WriteMaterial(*material);
    // npos is the largest size_t, so the comparison below would also hold if "_ZzSavedFirst" were
    // missing from the bytes.
    ASSERT_NE(Find(bytes, "_ZzSavedFirst"), std::string::npos);
    EXPECT_LT(Find(bytes, "_AaSavedSecond"), Find(bytes, "_ZzSavedFirst"));
}

TEST_F(MaterialSavedFormTest, ANeverBuiltMaterialSavesItsShadersDefaults)
{
    MaterialPtr unbuilt = NewMaterial(shader.get());
    unbuilt->GetSavedProperties().Clear();
    // Clearing the saved values alone is not enough: the built properties must go too for the
    // material to count as never built, as the second half shows.
    unbuilt->ClearProperties();
    // Called for its side effect: the write fills the empty saved values from the shader, here two
    // floats, one colour and one texture entry.
    WriteMaterial(*unbuilt);
    const TavixPropertySheet& saved = unbuilt->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_TexEnvs.size(), 1u);

    MaterialPtr built = NewMaterial(shader.get());
    built->GetSavedProperties().Clear();
    // This one still has its built properties, so the write leaves the emptied saved values empty
    // and adds no defaults.
    WriteMaterial(*built);
    EXPECT_TRUE(built->GetSavedProperties().m_Floats.empty());
}

TEST_F(MaterialSavedFormTest, ATextureCompanionIsSavedOnlyAsTheEntrysScaleAndOffset)
{
    MaterialPtr material = NewMaterial(shader.get());
    material->SetTextureScaleAndOffset(Name("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    TavixPropertySheet& saved = material->GetSavedProperties();
    // The setter leaves no colour under the companion's name. The written bytes are searched as
    // well at the end, in case the write added one.
    EXPECT_EQ(saved.FindColor(Name("_MainTex_ST")), nullptr);
    const TavixTexEnv* env = saved.FindTexEnv(Name("_MainTex"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->scale, Vector2f(2, 3));
    EXPECT_EQ(env->offset, Vector2f(0.5f, 0.25f));
    EXPECT_EQ(Find(WriteMaterial(*material), "_MainTex_ST"), std::string::npos);
}

// The map holds tag IDs, so the write must turn them into texts and the read must turn them back;
// comparing names shows that key and value both survive.
TEST_F(MaterialSavedFormTest, TagsAreWrittenAsTheirTexts)
{
    MaterialPtr material = NewMaterial(shader.get());
    material->GetStringTagMap()[Tessary::GetShaderTagID("RenderType")] = Tessary::GetShaderTagID("TransparentCutout");
    const std::vector<uint8_t> bytes = WriteMaterial(*material);
    EXPECT_NE(Find(bytes, "RenderType"), std::string::npos);
    EXPECT_NE(Find(bytes, "TransparentCutout"), std::string::npos);
    MaterialPtr read = ProducedMaterial();
    ReadMaterial(bytes, *read, MaterialRead::kBinary);
    ASSERT_EQ(read->GetStringTagMap().size(), 1u);
    EXPECT_STREQ(Tessary::GetShaderTagName(read->GetStringTagMap().begin()->first), "RenderType");
    EXPECT_STREQ(Tessary::GetShaderTagName(read->GetStringTagMap().begin()->second), "TransparentCutout");
}

TEST_F(MaterialSavedFormTest, TheFieldTreeNamesEveryStoredField)
{
    MaterialPtr material = NewMaterial(shader.get());
    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    const std::string dump = tree.Dump();
    // Field names and type names are both looked for, down to nested ones such as PPtr<Texture>.
    // Just their presence is checked, not their order or nesting.
    for (const char* field : {"m_Shader", "m_ShaderKeywords", "m_LightmapFlags", "m_CustomRenderQueue", "stringTagMap",
                              "m_SavedProperties", "m_TexEnvs", "FastPropertyName", "TavixTexEnv", "m_Floats",
                              "m_Colors", "ColorRGBA", "PPtr<Texture>"})
        EXPECT_NE(dump.find(field), std::string::npos) << field;
}

TEST_F(MaterialSavedFormTest, TruncatedDataReadsWithoutHarm)
{
    MaterialPtr material = RichMaterial();
    const std::vector<uint8_t> bytes = WriteMaterial(*material);
    // Cuts at 0, 7, 14 and so on, from empty data up to just short of the full length, so the data
    // ends at many different places.
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
        MaterialPtr read = ProducedMaterial();
        LogCapture log;
        // The check is that the read and the waking after it both return for each cut; the values
        // are not compared.
        ReadBytes<BinaryRead>(cut, *read);
        read->AwakeFromLoad(kDidLoadFromDisk);
    }
}

namespace
{
// An older material layout: no tags, no saved properties.
struct MaterialWithoutTagsOrProperties
{
    std::string m_Name = "Old";
    PPtr<Shader> m_Shader;
    std::string m_ShaderKeywords = "KW_OLD";
    static const char* GetTypeString() { return "Material"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This one function serves both the written bytes and the type tree, so the two agree on
        // the same three fields in the same order.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    }
};
}

TEST_F(MaterialSavedFormTest, OlderDataWithoutTagsOrPropertiesKeepsTheSavedValues)
{
    MaterialWithoutTagsOrProperties old;
    old.m_Shader = shader.get();
    const std::vector<uint8_t> bytes = WriteBytes(old, "Material");
    TypeTree tree;
    GenerateTypeTree(old, "Material", tree, 0);

    // Starts with tags, saved values and lightmap flags set, so that a field missing from the old
    // data shows whether it was kept or reset.
    MaterialPtr material = RichMaterial();
    const size_t savedFloats = material->GetSavedProperties().m_Floats.size();
    ASSERT_FALSE(material->GetStringTagMap().empty());
    VectorCacheReader source(bytes, 7168);
    VersionedRead transfer;
    // The tree describes the old layout, which lets the versioned read find the fields that are
    // there and notice those that are not.
    transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(*material, transfer);

    EXPECT_STREQ(material->GetName(), "Old");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_OLD");
    // Tags are rebuilt from what was read (nothing); saved properties stay.
    EXPECT_TRUE(material->GetStringTagMap().empty());
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), savedFloats);
    // The old data has no lightmap flags either, so the 1 set by RichMaterial stays.
    EXPECT_EQ(material->GetLightmapFlags(), 1u);
}

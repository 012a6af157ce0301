// ScriptMapper: shaders by name, former names, hidden duplicates and the
// stored form.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ShaderAssetTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// The mapper is declared before the owned shaders, so the shaders are destroyed first and the
// mapper after them, both while the base fixture's device is still set.
class ScriptMapperTest : public RecordingDeviceTest
{
protected:
    // The text has no subshaders and the asset gets no program data, since these tests just look
    // shaders up. The returned pointer stays valid until its element in the owned list is reset.
    Shader* Add(const std::string& name)
    {
        owned.emplace_back(MakeUnparsedShaderAsset(ShaderText(name, {}), {}));
        mapper->AddShader(owned.back().get(), name);
        return owned.back().get();
    }

    ManagerHandle<ScriptMapper> mapper{ManagerContext::kScriptMapper};
    std::vector<ShaderAssetPtr> owned;
};
}

TEST(ScriptMapperNames, FormerNamesMapToTheirCurrentNames)
{
    struct Case
    {
        const char* name;
        const char* current;
    };
    // Matching is exact, case and leading space included: " Glossy" is a former name but "Glossy"
    // is not, and "diffuse" does not match "Diffuse". A name that is already current gives null.
    const Case cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {" Glossy", "Legacy Shaders/Specular"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Glossy", nullptr},
        {"diffuse", nullptr},
        {"Legacy Shaders/Diffuse", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* current = FindRenamedShaderName(c.name);
        if (c.current == nullptr)
            EXPECT_EQ(current, nullptr) << c.name;
        else
            EXPECT_STREQ(current, c.current) << c.name;
    }
}

TEST_F(ScriptMapperTest, NamesFindTheirShadersAndFormerNamesTheCurrentOnes)
{
    Shader* legacy = Add("Legacy Shaders/Diffuse");
    Shader* sprites = Add("Sprites/Default");
    EXPECT_EQ(mapper->FindShader("Sprites/Default"), sprites);
    EXPECT_EQ(mapper->FindShader("Diffuse"), legacy);
    EXPECT_EQ(mapper->FindShader("Sprites/default"), nullptr);
    EXPECT_EQ(mapper->FindShader(" Diffuse"), legacy);
    EXPECT_EQ(mapper->FindShader("Glossy"), nullptr);

    // An entry whose shader is gone is skipped.
    owned[1].reset();
    // Resetting the owner destroyed the object but left the mapper's entry in place, so the lookup
    // has to notice that the reference no longer resolves.
    EXPECT_EQ(mapper->FindShader("Sprites/Default"), nullptr);
}

TEST_F(ScriptMapperTest, ALaterEntryOfTheSameNameWinsUnlessItIsHidden)
{
    Shader* earlier = Add("Twice");
    Shader* later = Add("Twice");
    EXPECT_EQ(mapper->FindShader("Twice"), later);
    later->SetHideFlags(0x3D); // bits 0, 2, 3, 4 and 5
    EXPECT_EQ(mapper->FindShader("Twice"), earlier);
    // 0x1D is bits 0, 2, 3 and 4, so bit 5 is the missing one. A check for any of the five bits,
    // rather than all of them, would still hide the shader here.
    later->SetHideFlags(0x1D); // one of them missing
    EXPECT_EQ(mapper->FindShader("Twice"), later);
}

TEST_F(ScriptMapperTest, StoredFormKeepsTheListAndSkipsItWhenAsked)
{
    Add("One");
    Add("Two");
    mapper->SetPreloadShaders(true);
    const std::vector<uint8_t> bytes = WriteObject(*mapper);
    // No slot is passed, so the fixture's mapper stays in the context slot while this one is
    // filled.
    ManagerHandle<ScriptMapper> read;
    EXPECT_EQ(ReadBytes<BinaryRead>(bytes, *read), bytes.size());
    EXPECT_EQ(read->FindShader("Two"), owned[1].get());
    EXPECT_TRUE(read->GetPreloadShaders());
    ExpectReadsReproduceWrite(*read);

    // With the skip flag and no preloading the list is neither written nor read.
    mapper->SetPreloadShaders(false);
    const std::vector<uint8_t> skipped = WriteBytes(*mapper, "ScriptMapper", kSkipShaderListTransferFlag);
    // The byte left is the preload flag. The reader below needs the same transfer flag, or it
    // would take this byte for the start of the list's count.
    EXPECT_EQ(skipped.size(), 1u);
    ManagerHandle<ScriptMapper> untouched;
    untouched->AddShader(owned[0].get(), "Kept");
    ReadBytes<BinaryRead>(skipped, *untouched, kSkipShaderListTransferFlag);
    EXPECT_EQ(untouched->FindShader("Kept"), owned[0].get());
}

TEST_F(ScriptMapperTest, ARepeatedReferenceKeepsItsFirstName)
{
    Shader* shader = Add("First");
    // {count 1, entry {reference 12 bytes, name 4 + 8 bytes}, flag}: store
    // the entry twice, the second time named "Other".
    const std::vector<uint8_t> bytes = WriteObject(*mapper);
    // "First" has 5 characters, padded to 8 after its 4-byte length; with the 12-byte reference an
    // entry is 24 bytes, at offsets 4 to 27.
    ASSERT_EQ(bytes.size(), 4u + 24u + 1u);
    const std::vector<uint8_t> entry(bytes.begin() + 4, bytes.begin() + 28);
    std::vector<uint8_t> renamed = entry;
    // The characters start at 12 + 4 = 16. "Other" is as long as "First", so the length word and
    // the padding stay right.
    std::memcpy(renamed.data() + 16, "Other", 5);
    std::vector<uint8_t> doubled{2, 0, 0, 0};
    doubled.insert(doubled.end(), entry.begin(), entry.end());
    doubled.insert(doubled.end(), renamed.begin(), renamed.end());
    doubled.push_back(bytes.back());
    ManagerHandle<ScriptMapper> read;
    ReadBytes<BinaryRead>(doubled, *read);
    // The list is keyed by the shader reference, so the second entry neither adds a row nor
    // renames the first.
    EXPECT_EQ(read->GetShaders().GetObjectToName().size(), 1u);
    EXPECT_EQ(read->FindShader("First"), shader);
    EXPECT_EQ(read->FindShader("Other"), nullptr);
}

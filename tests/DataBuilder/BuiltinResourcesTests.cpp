// The built-in resources the data builder writes: the built-in shaders with
// their compiled programs, listed by the ScriptMapper, and the built-in font.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
typedef std::map<std::string, std::vector<uint8_t>> FileSet;

FileSet BuildPlayerData()
{
    PlayerDataBuilder builder;
    EXPECT_TRUE(PlayerData::AddPlayerData(builder));
    FileSet files;
    for (const std::string& name : builder.GetFileNames())
        EXPECT_TRUE(builder.WriteFile(name, files[name])) << name;
    return files;
}
}

TEST(BuiltinResources, BuiltinShadersCarryTheirProgramsAndTheScriptMapperListsThem)
{
    // Other files reference the built-in resources by the engine's path name.
    FileSet files = BuildPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    struct Row
    {
        int64_t localIdentifier;
        const char* name;
    };
    const Row rows[] = {{17, "Hidden/InternalErrorShader"}, {68, "Hidden/InternalClear"}, {66, "Hidden/BlitCopy"},
                        {69, "Hidden/Internal-Colored"},     {10753, "Sprites/Default"}};
    ScriptMapper* mapper =
        data.Find<ScriptMapper>(PlayerData::kGlobalGameManagersFile, ManagerContext::kScriptMapper + 1);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->GetShaders().GetObjectToName().size(), std::size(rows));
    for (const Row& row : rows)
    {
        Shader* shader = data.Find<Shader>(resources, row.localIdentifier);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_STREQ(shader->NamedObject::GetName(), row.name);
        EXPECT_TRUE(shader->GetShaderIsBaked());
        EXPECT_EQ(mapper->FindShader(row.name), shader) << row.name;
        // Entry 0 holds the GLSL text of both stages, entry 1 nothing.
        const uint8_t* program = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(shader->GetSubProgramData(0, &program, &size)) << row.name;
        EXPECT_EQ(GetGpuProgramBlobType(program, program + size), 5u);
        GpuProgramBlobRecord* record = ReadGpuProgramBlob(program, program + size);
        ASSERT_NE(record, nullptr);
        const std::string text(record->programData.begin(), record->programData.end());
        EXPECT_NE(text.find("#ifdef VERTEX"), std::string::npos) << row.name;
        EXPECT_NE(text.find("precision mediump float;"), std::string::npos) << row.name;
        DeleteGpuProgramBlobRecord(record);
        ASSERT_TRUE(shader->GetSubProgramData(1, &program, &size)) << row.name;
        record = ReadGpuProgramBlob(program, program + size);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->programData.empty());
        DeleteGpuProgramBlobRecord(record);
    }
}


TEST(BuiltinResources, TheSpritesDefaultMaterialUsesTheSpriteShader)
{
    FileSet files = BuildPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    Material* material = data.Find<Material>(resources, 10754);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default");
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), data.Find<Shader>(resources, 10753)->GetInstanceID());
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    const TavixPropertySheet& saved = material->GetSavedProperties();
    ASSERT_NE(saved.FindTexEnv(InternShaderPropertyName("_MainTex")), nullptr);
    EXPECT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.begin()->second, ColorRGBAf(1, 1, 1, 1));
}

TEST(BuiltinResources, TheBuiltinFontIsDynamicDejaVuSansNamedArialWithItsTexture)
{
    FileSet files = BuildPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    Font* font = data.Find<Font>(resources, 10102);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ(std::string(font->GetFontNames().back().c_str()), "Arial");
    std::ifstream file(TAVIX_DEJAVU_SANS_FILE, std::ios::binary);
    const std::vector<char> dejaVu((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::equal(font->GetFontData().begin(), font->GetFontData().end(), dejaVu.begin(), dejaVu.end()));
    Texture2D* texture = data.Find<Texture2D>(resources, 10103);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->GetTexturePPtr().GetInstanceID(), texture->GetInstanceID());
}

/*
 * Tests the graphics settings object from four sides: its serialized layout, its reset defaults,
 * the render path material made from a builtin shader setting, and the warm-up of preloaded
 * variant collections. The layout tests write one object and read it into a second, or read an
 * older layout into a current one. The warm-up test reaches its collections through a process-wide
 * resolver function, which the fixture clears around each test. The resolver and the test share a
 * table of known collections and a list of the ids asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "tests/Materials/MaterialTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Every shader made by ShaderWithPasses shares these two default-constructed programs, however
// many passes it has.
const std::vector<TestProgram> kTwoPrograms = {TestProgram{}, TestProgram{}};
// The required pass count is part of the message, so this text matches only calls that ask for at
// least 2 passes.
const char kTooFewPasses2[] = "This custom render path shader needs to have at least 2 passes.";

// A shader asset whose only subshader has `passes` passes.
ShaderAssetPtr ShaderWithPasses(const char* name, int passes)
{
    // The same compiled pass is repeated, so shaders from this helper differ only in name and pass
    // count.
    std::string body;
    for (int i = 0; i < passes; ++i)
        body += CompiledPass(0, 1);
    return MakeShaderAsset(ShaderText(name, {body}), kTwoPrograms);
}

// The resolver outlives a test, so it is cleared on both sides: a test starts without one, and a
// function set here does not stay behind for the next user of the process.
class GraphicsSettingsTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        SetShaderVariantCollectionResolver(nullptr);
    }
    void TearDown() override { SetShaderVariantCollectionResolver(nullptr); }
};

TEST_F(GraphicsSettingsTest, StoredLayoutAndTheThreeReads)
{
    ManagerHandle<GraphicsSettings> settings;
    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    EXPECT_STREQ("GraphicsSettings", tree.Root().GetType());
    EXPECT_EQ(5, tree.Root()->m_Version);
    // Order matters here. The loop below steps through the siblings in parallel with this table,
    // and the null check after it makes a seventh field fail the test. A new stored field
    // therefore needs a row at its own position.
    const char* const expected[][2] = {
        {"m_Deferred", "BuiltinShaderSettings"},     {"m_DeferredReflections", "BuiltinShaderSettings"},
        {"m_LegacyDeferred", "BuiltinShaderSettings"}, {"m_AlwaysIncludedShaders", "vector"},
        {"m_PreloadedShaders", "vector"},            {"m_ShaderSettings", "PlatformShaderSettings"},
    };
    TypeTreeIterator field = tree.Root().Children();
    for (const auto& f : expected)
    {
        // Stops the test before a missing sibling is read.
        ASSERT_FALSE(field.IsNull()) << f[0];
        EXPECT_STREQ(f[0], field.GetName());
        EXPECT_STREQ(f[1], field.GetType()) << f[0];
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
    TypeTreeIterator deferred = tree.Root().Children();
    EXPECT_STREQ("m_Mode", deferred.Children().GetName());
    EXPECT_STREQ("PPtr<Shader>", deferred.Children().Next().GetType());
    // Four steps from m_Deferred (row 0) reach m_PreloadedShaders (row 4). The element type of a
    // vector is the second child of the node directly below it.
    TypeTreeIterator preloaded = deferred.Next().Next().Next().Next();
    EXPECT_STREQ("PPtr<ShaderVariantCollection>", preloaded.Children().Children().Next().GetType());

    // Each kind gets its own values, so a field stored under the wrong name shows up as a wrong
    // mode or shader when read back.
    settings->GetBuiltinShaderSettingsForWriting(GraphicsSettings::kDeferredShading).m_Mode = 7;
    settings->GetBuiltinShaderSettingsForWriting(GraphicsSettings::kDeferredShading).m_Shader =
        PPtr<Shader>(shader.get());
    settings->GetBuiltinShaderSettingsForWriting(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(errorShader.get()));
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{12});
    // A negative id checks that the sign survives the round trip.
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{-6});
    settings->SetUseScreenSpaceShadows(true);
    ExpectReadsReproduceWrite(*settings);

    ManagerHandle<GraphicsSettings> read;
    ReadBytes<BinaryRead>(WriteObject(*settings), *read);
    EXPECT_EQ(7, read->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode);
    EXPECT_EQ(shader->GetInstanceID(), read->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.GetInstanceID());
    EXPECT_EQ(0, read->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode);
    // The size has to hold before element 1 is read.
    ASSERT_EQ(2u, read->GetPreloadedShaders().size());
    EXPECT_EQ(-6, read->GetPreloadedShaders()[1].instanceID);
    EXPECT_TRUE(read->GetUseScreenSpaceShadows());
}

// An older stream: the deferred setting, no "m_ShaderSettings".
struct SettingsWithoutShaderSettings
{
    // The type string equals the one the current object writes, so the stream passes for a
    // GraphicsSettings stored with fewer fields.
    BuiltinShaderSettings m_Deferred;
    static const char* GetTypeString() { return "GraphicsSettings"; }
    template<class T> void Transfer(T& transfer)
    {
        // One below the 5 that the current layout reports.
        transfer.SetVersion(4);
        transfer.Transfer(m_Deferred, "m_Deferred");
    }
};

TEST_F(GraphicsSettingsTest, StreamWithoutShaderSettingsLeavesScreenSpaceShadowsOff)
{
    SettingsWithoutShaderSettings stored;
    // The mode proves that the older stream was really read; without it, the flag being off could
    // also come from a read that did nothing.
    stored.m_Deferred.m_Mode = 3;
    ManagerHandle<GraphicsSettings> settings;
    ReadOlderLayout(stored, *settings);
    EXPECT_EQ(3, settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode);
    EXPECT_FALSE(settings->GetUseScreenSpaceShadows());
}

TEST_F(GraphicsSettingsTest, ResetDefaultsAndTheKindsOfBuiltinSettings)
{
    ManagerHandle<GraphicsSettings> settings;
    // The modes become 10, 11 and 12, so the mode a lookup returns tells which kind it chose.
    for (int32_t kind : {0, 1, 2})
        settings->GetBuiltinShaderSettingsForWriting(kind).m_Mode = 10 + kind;
    settings->GetBuiltinShaderSettingsForWriting(1).m_Shader = PPtr<Shader>(shader.get());
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(shader.get()));
    settings->SetUseScreenSpaceShadows(true);

    // Kinds outside 0 to 2 fall back to kind 0: both 3 and -1 give mode 10.
    const struct
    {
        int32_t kind, mode;
    } kinds[] = {{0, 10}, {1, 11}, {2, 12}, {3, 10}, {-1, 10}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.mode, settings->GetBuiltinShaderSettings(k.kind).m_Mode) << k.kind;

    // The reset is partial. Modes return to 1 and the shadow flag to off, while the shader
    // reference and the always-included list keep their contents.
    settings->SmartReset();
    for (int32_t kind : {0, 1, 2})
        EXPECT_EQ(1, settings->GetBuiltinShaderSettings(kind).m_Mode);
    EXPECT_FALSE(settings->GetUseScreenSpaceShadows());
    EXPECT_EQ(shader->GetInstanceID(), settings->GetBuiltinShaderSettings(1).m_Shader.GetInstanceID());
    EXPECT_EQ(1u, settings->GetAlwaysIncludedShaders().size());
}

TEST_F(GraphicsSettingsTest, RenderPathMaterialFollowsTheSettingsShader)
{
    ShaderAssetPtr first = ShaderWithPasses("Test/DeferredA", 2);
    ShaderAssetPtr second = ShaderWithPasses("Test/DeferredB", 3);
    ShaderAssetPtr single = ShaderWithPasses("Test/OnePass", 1);
    BuiltinShaderSettings setting;
    // The slot is both input and output: a null slot receives a new material, a filled one has its
    // material reused.
    Material* slot = nullptr;

    // Nothing to resolve: the slot stays empty, silently.
    LogCapture log;
    LoadRenderPathMaterial(setting, slot, 2);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(0, log.Count("render path shader"));

    setting.m_Shader = PPtr<Shader>(first.get());
    LoadRenderPathMaterial(setting, slot, 2);
    ASSERT_NE(nullptr, slot);
    // Takes over the new material while slot keeps the raw pointer for the later calls. It is
    // declared after the shaders and so destroyed before them.
    MaterialPtr owned(slot);
    EXPECT_EQ(first.get(), slot->GetShader());
    EXPECT_EQ(61, slot->GetHideFlags());
    EXPECT_STREQ("Test/DeferredA", slot->GetName());

    // A new shader in the setting switches the same material.
    Material* const made = slot;
    setting.m_Shader = PPtr<Shader>(second.get());
    LoadRenderPathMaterial(setting, slot, 2);
    EXPECT_EQ(made, slot);
    EXPECT_EQ(second.get(), slot->GetShader());

    // Too few passes: an error on every call, the previous material kept.
    setting.m_Shader = PPtr<Shader>(single.get());
    // The setting now names a shader with one pass where two are required. The second identical
    // call shows that the error is not limited to the first time.
    LoadRenderPathMaterial(setting, slot, 2);
    LoadRenderPathMaterial(setting, slot, 2);
    EXPECT_EQ(2, log.Count(kTooFewPasses2));
    EXPECT_EQ(made, slot);
    EXPECT_EQ(second.get(), slot->GetShader());
    // One pass is enough where one is asked for.
    LoadRenderPathMaterial(setting, slot, 1);
    // The shader refused above is accepted once the minimum drops to 1, so the refusal left
    // nothing behind that blocks it.
    EXPECT_EQ(single.get(), slot->GetShader());
}

// The map holds plain pointers and owns nothing, so a test that fills it has to empty it before
// its collections go away.
std::map<InstanceID, ShaderVariantCollection*>& Collections()
{
    static std::map<InstanceID, ShaderVariantCollection*> s_Collections;
    return s_Collections;
}
std::vector<InstanceID>& Asked()
{
    static std::vector<InstanceID> s_Asked;
    return s_Asked;
}
ShaderVariantCollection* ResolveTestCollection(InstanceID id)
{
    // Recorded before the lookup, so ids that resolve to nothing appear in the list too.
    Asked().push_back(id);
    auto it = Collections().find(id);
    return it != Collections().end() ? it->second : nullptr;
}

TEST_F(GraphicsSettingsTest, PreloadedCollectionsThatResolveAreWarmedUpInOrder)
{
    ShaderVariantCollection resolved, other;
    // Id 10 can be resolved but is never put in the settings, so its collection must stay cold.
    Collections() = {{8, &resolved}, {10, &other}};
    Asked().clear();
    ManagerHandle<GraphicsSettings> settings;

    // No resolver (no collection class in the build): nothing is asked.
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{8});
    settings->WarmUpPreloadedShaders();
    EXPECT_FALSE(resolved.IsWarmedUp());

    SetShaderVariantCollectionResolver(&ResolveTestCollection);
    settings->GetPreloadedShaders().clear();
    settings->WarmUpPreloadedShaders();
    EXPECT_TRUE(Asked().empty()) << "an empty list warms nothing";

    // Ids 4 and 0 have no collection. The warm-up asks for both, gets null and still goes on to 8;
    // even 0 is passed to the resolver.
    for (InstanceID id : {4, 0})
        settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{id});
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{8});
    settings->WarmUpPreloadedShaders();
    EXPECT_EQ((std::vector<InstanceID>{4, 0, 8}), Asked());
    EXPECT_TRUE(resolved.IsWarmedUp());
    EXPECT_FALSE(other.IsWarmedUp());
    // The entries point at locals of this test.
    Collections().clear();
}
}

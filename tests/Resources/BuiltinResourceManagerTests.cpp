// The built-in resource table: reservation without loading under one
// canonical path name, lookups by exact (class ID, name), loading on first
// request, the class check, the early names, and destruction.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "tests/Resources/ResourcesTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
std::string Failure(const char* name)
{
    return std::string("The resource ") + name + " could not be loaded from the resource file!";
}

// A fresh table per test, emptied again afterwards.
class BuiltinResources : public ::testing::Test
{
protected:
    void TearDown() override { manager.DestroyResources(); }

    // What the loader should produce for a row of the file.
    void StoreClass(int64_t localIdentifier, ClassID classID)
    {
        loader.classes[loader.LookupInstanceID("library/tavix default resources", localIdentifier)] = classID;
        loader.lookupPaths.clear();
    }

    FakeObjectLoader loader;
    BuiltinResourceManager manager;
};
}

TEST_F(BuiltinResources, InitializeReservesEveryRowUnderTheCanonicalPath)
{
    manager.InitializeResources();
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_EQ("Library/tavix default resources", manager.GetResourcePath());
    EXPECT_TRUE(loader.loads.empty()) << "nothing is loaded";
    ASSERT_EQ(66u, manager.GetResources().size());
    EXPECT_EQ(std::set<std::string>{"library/tavix default resources"},
              std::set<std::string>(loader.lookupPaths.begin(), loader.lookupPaths.end()));
    // The spelling the reader and the path remaps use for the same file.
    EXPECT_EQ(kDefaultResourcesPathName, CanonicalResourcePathName(kBuiltinResourcesPath));
    EXPECT_EQ("resources/tavix_builtin_extra", CanonicalResourcePathName(kBuiltinExtraResourcesPath));

    std::set<InstanceID> ids;
    for (size_t i = 0; i < manager.GetResources().size(); ++i)
    {
        const BuiltinResourceManager::Resource& row = manager.GetResources()[i];
        ids.insert(row.cachedInstanceID);
        EXPECT_EQ(row.cachedInstanceID, manager.FindInstanceID(row.classID, row.name)) << row.name;
        if (i > 0)
        {
            const BuiltinResourceManager::Resource& previous = manager.GetResources()[i - 1];
            const int order = std::strcmp(previous.name, row.name);
            EXPECT_TRUE(order < 0 || (order == 0 && previous.classID < row.classID)) << row.name;
        }
    }
    EXPECT_EQ(66u, ids.size());
    EXPECT_EQ(0u, ids.count(kInstanceIDNone));

    // A second initialisation gives the same IDs (the file keeps one index).
    const InstanceID font = manager.FindInstanceID(kClassFont, "Arial.ttf");
    manager.InitializeResources();
    EXPECT_EQ(font, manager.FindInstanceID(kClassFont, "Arial.ttf"));
}

TEST_F(BuiltinResources, LookupsNeedTheExactNameAndTheRowsOwnClass)
{
    manager.InitializeResources();
    const struct
    {
        ClassID classID;
        const char* name;
        bool found;
    } cases[] = {
        {kClassFont, "Arial.ttf", true},
        {kClassTexture2D, "Arial.ttf", true},
        {kClassMaterial, "Arial.ttf", true},
        {kClassShader, "Arial.ttf", false},
        {kClassTexture2D, "Soft.psd", true},
        {kClassTexture, "Soft.psd", false},       // a base class finds nothing
        {kClassTexture2D, "GameSkin/slidert humb hover.png", true},
        {kClassTexture2D, "GameSkin/slider thumb hover.png", false},
        {kClassTexture2D, "soft.psd", false},
        {kClassMonoScript, "GUISkin", true},
        {kClassShader, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, manager.FindInstanceID(c.classID, c.name) != kInstanceIDNone) << c.name << " " << c.classID;
    EXPECT_NE(manager.FindInstanceID(kClassFont, "Arial.ttf"), manager.FindInstanceID(kClassTexture2D, "Arial.ttf"));
}

TEST_F(BuiltinResources, GetResourceLoadsOnceAndChecksTheClass)
{
    StoreClass(10102, kClassFont);
    StoreClass(10103, kClassTexture2D);
    StoreClass(10001, kClassMesh); // "Soft.psd" holds an object of an unrelated class
    manager.InitializeResources();
    LogCapture log;

    Object* font = manager.GetResource(kClassFont, "Arial.ttf");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(kClassFont, font->GetClassID());
    EXPECT_EQ(font, manager.GetResource(kClassFont, "Arial.ttf"));
    EXPECT_EQ(1u, loader.loads.size()) << "loaded on the first request only";
    Object* texture = manager.GetResource(kClassTexture2D, "Arial.ttf");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kClassTexture2D, texture->GetClassID());
    EXPECT_TRUE(log.Messages().empty());

    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Arial.ttf"));        // no such row
    EXPECT_EQ(nullptr, manager.GetResource(kClassTexture2D, "Soft.psd"));      // wrong class in the file
    EXPECT_EQ(nullptr, manager.GetResource(kClassMesh, "Cube.fbx"));           // cannot be read
    EXPECT_EQ(1, log.CountMessages(Failure("Arial.ttf")));
    EXPECT_EQ(1, log.CountMessages(Failure("Soft.psd")));
    EXPECT_EQ(1, log.CountMessages(Failure("Cube.fbx")));
    EXPECT_EQ(3u, log.Messages().size());
}

TEST_F(BuiltinResources, BeforeAndAfterTheTableOnlyFailures)
{
    StoreClass(105, kClassShader);
    LogCapture log;
    // Not filled yet: the early names fail with the message, others silently.
    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Internal-Halo.shader"));
    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Normal-Diffuse.shader"));
    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Internal-ErrorShader.shader"));
    EXPECT_EQ(1, log.CountMessages(Failure("Internal-Halo.shader")));
    EXPECT_EQ(1, log.CountMessages(Failure("Normal-Diffuse.shader")));
    EXPECT_EQ(2u, log.Messages().size());

    manager.InitializeResources();
    Object* halo = manager.GetResource(kClassShader, "Internal-Halo.shader");
    ASSERT_NE(nullptr, halo);
    const InstanceID haloID = halo->GetInstanceID();

    // Destroyed with the table; every request fails until it is filled again.
    manager.DestroyResources();
    EXPECT_EQ(nullptr, FindLiveObject(haloID));
    EXPECT_TRUE(manager.GetResources().empty());
    log.Clear();
    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Internal-Halo.shader"));
    EXPECT_EQ(nullptr, manager.GetResource(kClassShader, "Internal-Clear.shader"));
    EXPECT_EQ(2u, log.Messages().size());

    manager.InitializeResources();
    EXPECT_NE(nullptr, manager.GetResource(kClassShader, "Internal-Halo.shader"));
}

TEST(BuiltinResourceManagerGlobal, OneManagerForTheProcess)
{
    EXPECT_EQ(&GetBuiltinResourceManager(), &GetBuiltinResourceManager());
    EXPECT_FALSE(GetBuiltinResourceManager().IsInitialized());
}

// Scene files whose references break one rule of the hierarchy. The data
// builder writes the data set with two more root game objects in "level0",
// A and B (each with a Transform and a Camera), whose links are broken
// before writing; the player then loads the scene, runs frames and shuts
// down through its clean-up passes, in a child process. The load repairs the
// links with a logged message, and under the sanitizers any freed object the
// clean-up touched would end the child with a report instead of exit 0.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "DataFolderBuilder.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tests/Support/ConsoleToStandardError.h"
#include "BuildPaths.h"

namespace
{
struct SceneObjects
{
    GameObject* a;
    GameObject* b;
    Transform* ta;
    Transform* tb;
    Component* cameraA;
    Component* cameraB;
    // A transform stored in "sharedassets0.assets".
    Transform* asset;
};

// One broken rule: how the live objects are changed before writing, and how
// they are put back before the builder destroys them.
struct BrokenRule
{
    const char* name;
    void (*breakRule)(SceneObjects&);
    void (*mend)(SceneObjects&);
    // What the player logs and how the two game objects look after loading.
    const char* expected;
};

// Each case breaks one rule and the clean-up met the result in an order
// that touched a freed object (in ~GameObject, Component's clean-up,
// ParentGameObject, ~Transform), or never ended (the loop).
const BrokenRule kBrokenRules[] = {
    {"ComponentListedByTwoGameObjects",
     [](SceneObjects& s) {
         s.b->AppendComponentEntry(s.cameraA);
         s.cameraA->SetGameObjectInternal(s.a);
     },
     [](SceneObjects& s) { s.b->EraseComponentEntryInternal(s.cameraA); },
     "Failed to load component \\(Camera\\)! Removing it!(.|\n)*A: 2 components, root\nB: 2 components, root\n"},
    {"GameObjectListingAComponentThatNamesAnother",
     [](SceneObjects& s) { s.cameraA->SetGameObjectInternal(s.b); },
     [](SceneObjects& s) { s.cameraA->SetGameObjectInternal(s.a); },
     "GameObject does not reference component Camera. Fixing.(.|\n)*A: 1 components, root\nB: 3 components, root\n"},
    {"TransformWhoseParentDoesNotListIt",
     [](SceneObjects& s) { s.ta->SetParentInternal(s.tb); },
     [](SceneObjects& s) { s.ta->SetParentInternal(nullptr); },
     "A: 2 components, child of B\nB: 2 components, root\n"},
    {"TransformListedByAParentItDoesNotName",
     [](SceneObjects& s) { s.tb->GetChildrenInternal().push_back(s.ta); },
     [](SceneObjects& s) { s.tb->GetChildrenInternal().clear(); },
     "CheckConsistency: Transform child has another parent(.|\n)*A: 2 components, root\nB: 2 components, root\n"},
    {"TransformsThatAreEachOthersParent",
     [](SceneObjects& s) {
         s.ta->SetParentInternal(s.tb);
         s.tb->GetChildrenInternal().push_back(s.ta);
         s.tb->SetParentInternal(s.ta);
         s.ta->GetChildrenInternal().push_back(s.tb);
     },
     [](SceneObjects& s) {
         for (Transform* t : {s.ta, s.tb})
         {
             t->SetParentInternal(nullptr);
             t->GetChildrenInternal().clear();
         }
     },
     "Transform is its own ancestor; removed from its parent(.|\n)*A: 2 components, root\nB: 2 components, child of A\n"},
    {"TransformWhoseParentIsATransformOfAnotherFile",
     [](SceneObjects& s) {
         s.ta->SetParentInternal(s.asset);
         s.asset->GetChildrenInternal().push_back(s.ta);
     },
     [](SceneObjects& s) {
         s.ta->SetParentInternal(nullptr);
         s.asset->GetChildrenInternal().clear();
     },
     "Transform parent is not a transform of the same scene or file(.|\n)*A: 2 components, root\n"},
};

// The data set with the rule broken.
std::string BuildBrokenDataFolder(const BrokenRule& rule)
{
    return BuildDataFolderInChild([&rule](const std::string& folder) {
        PlayerDataBuilder builder;
        if (!PlayerData::AddPlayerData(builder))
            return false;
        SceneObjects s = {};
        s.a = builder.AddGameObject(PlayerData::kFirstSceneFile, "A");
        s.b = builder.AddGameObject(PlayerData::kFirstSceneFile, "B");
        s.cameraA = builder.AddComponent(s.a, kClassCamera);
        s.cameraB = builder.AddComponent(s.b, kClassCamera);
        s.asset = builder.Produce<Transform>();
        if (s.cameraA == nullptr || s.cameraB == nullptr || s.asset == nullptr ||
            builder.Place(PlayerData::kFirstSharedAssetsFile, s.asset) == 0)
            return false;
        s.ta = s.a->GetTransformPtr();
        s.tb = s.b->GetTransformPtr();
        rule.breakRule(s);
        const bool ok = builder.WriteAll(folder) && PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, folder);
        rule.mend(s);
        return ok;
    });
}

// The scene's game object of that name (not a copy loaded from a file).
GameObject* FindSceneGameObject(const char* name)
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, true);
    for (InstanceID id : ids)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (go != nullptr && !go->IsPersistent() && std::string(go->GetName()) == name)
            return go;
    }
    return nullptr;
}

void DescribeGameObject(const char* name)
{
    GameObject* go = FindSceneGameObject(name);
    if (go == nullptr)
    {
        std::fprintf(stderr, "%s: missing\n", name);
        return;
    }
    const Transform* parent = go->GetTransform().GetParent();
    const GameObject* parentGO = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentGO == nullptr)
        std::fprintf(stderr, "%s: %d components, root\n", name, go->GetComponentCount());
    else
        std::fprintf(stderr, "%s: %d components, child of %s\n", name, go->GetComponentCount(), parentGO->GetName());
}

// The player's road: start-up, "level0", three frames, clean-up.
[[noreturn]] void RunPlayer(const std::string& dataFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    ResetScreenState();
    InstallIPhoneScreenManager();
    // What the game's view reports once launch made it.
    TavixUpdateScreenSize(1024, 768, kLandscapeLeft);
    InstallHostGraphics();
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        DescribeGameObject("A");
        DescribeGameObject("B");
        for (int frame = 0; frame < 3; ++frame)
            TavixPlayerLoop();
        code = 0;
    }
    TavixCleanup();
    // The death-test child built a data folder of its own.
    std::filesystem::remove_all(dataFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}

class CorruptScene : public testing::TestWithParam<BrokenRule>
{
};
}

TEST_P(CorruptScene, IsRepairedOnLoadAndShutsDownCleanly)
{
    const BrokenRule& rule = GetParam();
    const std::string folder = BuildBrokenDataFolder(rule);
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunPlayer(folder), testing::ExitedWithCode(0), std::string(rule.expected) + "(.|\n)*player exit 0");
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(BrokenRules, CorruptScene, testing::ValuesIn(kBrokenRules),
                         [](const testing::TestParamInfo<BrokenRule>& info) { return std::string(info.param.name); });

// The start-up methods of the global game managers on the player's real road:
// the data builder's data set, its first scene, and C# static methods listed
// in RuntimeInitializeOnLoadManager.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "DataFolderBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tests/Support/ConsoleToStandardError.h"
#include "BuildPaths.h"

namespace
{
template<class T>
T* FindBuiltObject()
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(T::GetClassIDStatic(), ids, true);
    return ids.empty() ? nullptr : dynamic_object_cast<T>(FindLiveObject(ids.front()));
}

// The builder's data set with TavixStartupTests.dll in the script manager's
// list and start-up methods of its class Probe in every order list.
std::string BuildDataFolderWithStartupMethods()
{
    return BuildDataFolderInChild([](const std::string& folder) {
        PlayerDataBuilder builder;
        if (!PlayerData::AddPlayerData(builder))
            return false;
        RuntimeInitializeOnLoadManager* methods = FindBuiltObject<RuntimeInitializeOnLoadManager>();
        MonoManager* scripts = FindBuiltObject<MonoManager>();
        if (methods == nullptr || scripts == nullptr)
            return false;
        // The scene's game objects are stored active: an awakened one joins
        // the active lists, which the probe counts.
        std::vector<InstanceID> gameObjects;
        Object::FindAllDerivedObjectIDs(kClassGameObject, gameObjects, true);
        for (InstanceID id : gameObjects)
            static_cast<GameObject*>(FindLiveObject(id))->SetSelfActive(true);
        scripts->m_AssemblyNames.push_back("TavixStartupTests.dll");
        methods->m_AssemblyNames = {"TavixStartupTests.dll"};
        methods->m_NamespaceNames = {"TavixStartupTests"};
        methods->m_ClassInfos = {{0, 0, "Probe", 6, 0, false}, {0, 0, "Stripped", 1, 6, false}};
        methods->m_ClassMethodInfos = {{0, "BeforeFirst", 0}, {0, "BeforeThrows", 1}, {0, "BeforeNext", 2},
                                       {0, "AfterFirst", 0},  {0, "AfterNext", 1},    {0, "NotStatic", 2},
                                       {1, "Gone", 0}};
        methods->m_BeforeTavixMethodExecutionOrders = {0};
        methods->m_BeforeMethodExecutionOrders = {1, 6, 2, 5};
        methods->m_AfterTavixMethodExecutionOrders = {3};
        methods->m_AfterMethodExecutionOrders = {4, 4};
        std::error_code error;
        return builder.WriteAll(folder) && PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, folder) &&
               std::filesystem::copy_file(TAVIX_STARTUP_TESTS_ASSEMBLY,
                                          folder + "/" + PlayerData::kManagedFolder + "/TavixStartupTests.dll", error);
    });
}

// "label:awake game objects" per call of the probe (awakening puts an active
// game object into the active lists).
std::string s_Records;
void Record(ScriptingString* label)
{
    const ActiveGameObjectLists& active = GetActiveGameObjectLists();
    s_Records += ScriptingStringToUTF8(label) + ":" +
                 std::to_string(active.tagged.size_slow() + active.untagged.size_slow()) + " ";
}

void RegisterInternalCallsAndProbe()
{
    RegisterAllInternalCalls();
    ScriptingAddInternalCall("TavixStartupTests.Probe::Record", reinterpret_cast<const void*>(&Record));
}

// The player's road up to the first scene; the host starts the script runtime
// (with the probe registered), as a host running its own calls does.
[[noreturn]] void RunFirstScene(const std::string& dataFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterInternalCallsAndProbe;
    const std::string managed = dataFolder + "/" + PlayerData::kManagedFolder;
    const char* argv[] = {"tavix_player"};
    int code = 1;
    if (InitializeScriptRuntime(managed.c_str(), managed.c_str(), 1, argv))
    {
        TavixInitRuntime(1, argv);
        ResetScreenState();
        InstallIPhoneScreenManager();
        // What the game's view reports once launch made it.
        TavixUpdateScreenSize(1024, 768, kLandscapeLeft);
        InstallHostGraphics();
        if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
        {
            TavixLoadFirstScene();
            code = 0;
        }
        TavixCleanup();
        ShutdownScriptRuntime();
    }
    std::fprintf(stderr, "records %s\n", s_Records.c_str());
    std::exit(code);
}
}

// Before lists: before any of the scene's game objects is awake; after lists:
// once all are. A throwing method is logged and the next one runs; missing
// classes, and methods that are not static without parameters, are skipped.
TEST(StartupMethods, RunAroundTheFirstSceneAwakening)
{
    const std::string folder = BuildDataFolderWithStartupMethods();
    ASSERT_FALSE(folder.empty());
    const std::string all = std::to_string(PlayerData::GetFirstSceneObjects().size());
    EXPECT_EXIT(RunFirstScene(folder), testing::ExitedWithCode(0),
                "a start-up method failed(.|\n)*"
                "TavixStartupTests.Probe.NotStatic is not a static method without parameters(.|\n)*"
                "records before-first:0 before-throws:0 before-next:0 after-first:" + all + " after-next:" + all +
                    " after-next:" + all + " \n");
    std::filesystem::remove_all(folder);
}

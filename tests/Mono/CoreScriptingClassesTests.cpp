// The classes and methods native code names: the core record of the engine
// assembly, its rebuild through the cache callbacks, and the common record.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
int CountContaining(const std::vector<std::string>& messages, const std::string& text)
{
    int count = 0;
    for (const std::string& message : messages)
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

std::vector<const char*> s_Calls;
CommonScriptingClasses* s_Watched;
void RecordRebuild()
{
    // Rebuild functions run before the common record is filled.
    s_Calls.push_back(s_Watched->systemObject == nullptr ? "rebuild, record empty" : "rebuild, record filled");
}
void RecordCleanup() { s_Calls.push_back("cleanup"); }
}

TEST(CoreScriptingClasses, TheEngineAssemblyFillsEveryRequiredRowSilently)
{
    LogCapture log;
    BuildCoreScriptingClasses();
    EXPECT_TRUE(log.Messages().empty()) << log.Text();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.object, FindScriptingClass("", "TavixEngine", "Object"));
    EXPECT_EQ(core.playable, FindScriptingClass("", "TavixEngine.Experimental.Director", "Playable"));
    EXPECT_NE(core.monoBehaviour, nullptr);
    EXPECT_NE(core.scriptableObject, nullptr);
    EXPECT_NE(core.formerlySerializedAsAttribute, nullptr);
    EXPECT_NE(core.gcUserProfileData, nullptr);
    // Methods of rows without a class lookup, and of an optional class.
    EXPECT_NE(core.callLogCallback, nullptr);
    EXPECT_NE(core.fireOnPreCull, nullptr);
    EXPECT_NE(core.triggerUsersCallbackWrapper, nullptr);
    EXPECT_NE(core.setProjectFolder, nullptr);
    EXPECT_NE(core.registerUECatcher, nullptr);
    // Optional rows the assembly lacks stay null without a word.
    EXPECT_EQ(core.boneWeight, nullptr);
    EXPECT_EQ(core.commandBuffer, nullptr);
    EXPECT_NE(core.onAfterDeserialize, nullptr);
}

TEST(CoreScriptingClasses, AnAssemblyLackingAMethodLogsThatOneAndFillsTheRest)
{
    MonoManager* context = GetMonoManagerPtr();
    MonoManager* variant =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    variant->m_AssemblyNames = {"TavixEngineWithoutProjectFolder.dll"};
    {
        LogCapture log;
        variant->AwakeFromLoad(kDidLoadFromDisk);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(CountContaining(messages, "Unable to find"), 1) << log.Text();
        EXPECT_EQ(CountContaining(messages, "Unable to find method SetProjectFolder in [TavixEngine.dll]"
                                            "TavixEngine.StackTraceUtility"),
                  1)
            << log.Text();
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.setProjectFolder, nullptr);
    EXPECT_NE(core.extractStackTrace, nullptr);
    EXPECT_NE(core.registerUECatcher, nullptr);
    EXPECT_NE(core.waitForSeconds, nullptr);
    EXPECT_EQ(ScriptingClassGetImage(core.object), variant->GetAssemblyImage(0));

    SetManagerPtrInContext(ManagerContext::kMonoManager, context);
    Object::DestroySingleObject(variant);
    BuildCoreScriptingClasses();
}

TEST(CoreScriptingClasses, TheCommonRecordRebuildsRegisteredTablesFirst)
{
    CommonScriptingClasses common = {};
    s_Watched = &common;
    RegisterScriptingCacheCallbacks(&RecordRebuild, &RecordCleanup);
    BuildCommonScriptingClasses(common);
    EXPECT_EQ(s_Calls, (std::vector<const char*>{"rebuild, record empty"}));
    EXPECT_EQ(common.engineImage, ScriptingClassGetImage(GetCoreScriptingClasses().object));
    EXPECT_EQ(common.int32, FindScriptingClass("", "System", "Int32"));
    EXPECT_EQ(common.floatSingleArray, ScriptingClassGetArrayClass(common.single, 1));
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(common.iDisposableDispose, nullptr);

    // A second build runs the registered rebuilds again, the core record's
    // among them (it replaces the record and frees the old one).
    s_Calls.clear();
    common.systemObject = nullptr;
    BuildCommonScriptingClasses(common);
    EXPECT_EQ(s_Calls, (std::vector<const char*>{"rebuild, record empty"}));
    EXPECT_NE(GetCoreScriptingClasses().object, nullptr);

    CleanupScriptingCaches();
    EXPECT_EQ(s_Calls.back(), std::string("cleanup"));
    // The pair must not outlive the record it watches.
    UnregisterScriptingCacheCallbacks(&RecordRebuild, &RecordCleanup);
    s_Watched = nullptr;
    s_Calls.clear();
}

TEST(CoreScriptingClasses, A65thCallbackPairIsRefused)
{
    // The core record's pair was registered when the script manager awoke.
    LogCapture log;
    for (int i = 0; i < 63; ++i)
        RegisterScriptingCacheCallbacks(&RecordRebuild, &RecordCleanup);
    EXPECT_EQ(log.CountMessages("Callback registration failed. Increase kMaxCallback."), 0);
    RegisterScriptingCacheCallbacks(&RecordRebuild, &RecordCleanup);
    EXPECT_EQ(log.CountMessages("Callback registration failed. Increase kMaxCallback."), 2);
    for (int i = 0; i < 63; ++i)
        UnregisterScriptingCacheCallbacks(&RecordRebuild, &RecordCleanup);
}

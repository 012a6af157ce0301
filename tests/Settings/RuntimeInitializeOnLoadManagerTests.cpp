#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// A script runtime that knows the classes "Game.Boot" and "Game.Late" and
// records every invocation as "Class.Method".
std::vector<std::string> s_Invoked;
std::vector<std::string> s_Methods;  // keeps the handles alive

void* FindClass(const char* assembly, const char* nameSpace, const char* className)
{
    if (std::strcmp(assembly, "Assembly-CSharp") != 0 || std::strcmp(nameSpace, "Game") != 0)
        return nullptr;
    // The name pointer itself serves as the class handle, so it is good only while the caller's
    // string lives. The cast just fits the handle type; nothing writes through it.
    if (std::strcmp(className, "Boot") == 0 || std::strcmp(className, "Late") == 0)
        return const_cast<char*>(className);
    return nullptr;
}

void* FindMethod(void* scriptClass, const char* methodName)
{
    if (std::strcmp(methodName, "Missing") == 0)
        return nullptr;
    // Copies the class name into the new string, so a method handle still works after the class
    // table is gone. The test that destroys the manager midway needs this.
    s_Methods.push_back(std::string(static_cast<const char*>(scriptClass)) + "." + methodName);
    return &s_Methods.back();
}

void Invoke(void* method) { s_Invoked.push_back(*static_cast<std::string*>(method)); }

// A method whose call destroys the manager.
ManagerHandle<RuntimeInitializeOnLoadManager>* s_DestroyedByFirstCall = nullptr;
void InvokeAndDestroyManager(void* method)
{
    // The call is recorded before the manager goes, and the pointer is cleared afterwards so that
    // later calls in the list do not destroy it again.
    Invoke(method);
    if (s_DestroyedByFirstCall != nullptr)
        s_DestroyedByFirstCall->Destroy();
    s_DestroyedByFirstCall = nullptr;
}

AwakeQueue& NoQueue() { return *reinterpret_cast<AwakeQueue*>(alignof(std::max_align_t)); }

class StartupMethodsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Invoked.clear();
        s_Methods.clear();
        // Method handles point at elements of this vector. Growing it beyond its capacity would
        // move them and leave earlier handles dangling, so room is set aside first.
        s_Methods.reserve(64);
        Seam<RuntimeInitializeScriptHooks>() = {&FindClass, &FindMethod, &Invoke};
        RuntimeInitializeOnLoadManager& m = *manager;
        m.m_AssemblyNames = {"Assembly-CSharp"};
        m.m_NamespaceNames = {"Game", "Other"};
        // Each entry gives assembly index, namespace index, class name, method count, first method
        // and the Tavix flag. "Boot" occurs twice: entry 0 is in "Game", but entry 3 is in
        // "Other", which FindClass rejects.
        m.m_ClassInfos = {{0, 0, "Boot", 2, 0, false}, {0, 0, "Late", 1, 2, true}, {0, 0, "Gone", 1, 3, false},
                          {0, 1, "Boot", 1, 4, false}};
        // Each entry gives class index, method name and order number. Entry 2 is therefore
        // Late.Init, entry 3 belongs to the unknown class "Gone", and entry 5 names a method that
        // FindMethod does not know.
        m.m_ClassMethodInfos = {{0, "First", 0}, {0, "Second", 1}, {1, "Init", 0}, {2, "Vanished", 0},
                                {3, "WrongNamespace", 0}, {0, "Missing", 0}};
    }
    void TearDown() override { Seam<RuntimeInitializeScriptHooks>() = RuntimeInitializeScriptHooks(); }

    // Runs the scene loader's two callback lists around a stand-in awakening.
    void LoadScene(int32_t loadingMode)
    {
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(1, NoQueue(), loadingMode);
        s_Invoked.push_back("<awake>");
        GlobalCallbacks::Get().sceneLoadedAfterAwake.Invoke(1, NoQueue(), loadingMode);
    }

    // Being a fixture member, it exists before SetUp fills it, and the context slot is where the
    // callbacks look it up.
    ManagerHandle<RuntimeInitializeOnLoadManager> manager{ManagerContext::kRuntimeInitializeOnLoadManager};
};

TEST_F(StartupMethodsTest, FirstSceneRunsBeforeAndAfterListsAroundTheAwakening)
{
    manager->m_BeforeTavixMethodExecutionOrders = {2};
    manager->m_BeforeMethodExecutionOrders = {1, 3, 0};  // "Gone" is skipped, the rest still run
    manager->m_AfterTavixMethodExecutionOrders = {};
    // Entry 4 fails at the class and entry 5 at the method, so just entry 0 runs. It was also in
    // the list before the awakening and runs a second time.
    manager->m_AfterMethodExecutionOrders = {4, 5, 0};
    LoadScene(RuntimeInitializeOnLoadManager::kFirstSceneLoadingMode);
    const std::vector<std::string> expected = {"Late.Init", "Boot.Second", "Boot.First", "<awake>", "Boot.First"};
    EXPECT_EQ(expected, s_Invoked);
}

TEST_F(StartupMethodsTest, AMethodThatDestroysTheManagerLeavesNothingOfItRead)
{
    // The list was named before its first method ran: it runs whole; the
    // lists after it find no manager.
    manager->m_BeforeTavixMethodExecutionOrders = {0, 2, 1};
    // This would run Late.Init once more, and the list after the awakening Boot.First. Neither
    // appears again in the expected calls.
    manager->m_BeforeMethodExecutionOrders = {2};
    manager->m_AfterMethodExecutionOrders = {0};
    // Just the invoking hook is replaced; both finders stay as SetUp installed them.
    Seam<RuntimeInitializeScriptHooks>().invokeStatic = &InvokeAndDestroyManager;
    s_DestroyedByFirstCall = &manager;
    LoadScene(RuntimeInitializeOnLoadManager::kFirstSceneLoadingMode);
    EXPECT_EQ(nullptr, GetRuntimeInitializeOnLoadManagerPtr());
    EXPECT_EQ((std::vector<std::string>{"Boot.First", "Late.Init", "Boot.Second", "<awake>"}), s_Invoked);
}

TEST_F(StartupMethodsTest, LaterSceneLoadsRunNothing)
{
    manager->m_BeforeMethodExecutionOrders = {0};
    manager->m_AfterMethodExecutionOrders = {1};
    // Neither value is the first-scene mode, so the filled lists must stay untouched.
    for (int32_t mode : {0, 1})
    {
        s_Invoked.clear();
        LoadScene(mode);
        EXPECT_EQ(std::vector<std::string>{"<awake>"}, s_Invoked) << mode;
    }
}

TEST_F(StartupMethodsTest, IndicesOutsideTheTablesAreReportedAndSkipped)
{
    // The table starts with six methods and four classes, so appended methods get indices from 6
    // and appended classes from 4, as the trailing numbers show.
    manager->m_ClassMethodInfos.push_back({9, "BadClass", 0});          // 6
    manager->m_ClassInfos.push_back({5, 0, "BadAssembly", 1, 0, false}); // 4
    manager->m_ClassMethodInfos.push_back({4, "X", 0});                  // 7
    manager->m_ClassInfos.push_back({0, -1, "BadNamespace", 1, 0, false}); // 5
    manager->m_ClassMethodInfos.push_back({5, "Y", 0});                  // 8
    // -1 and 100 miss the method table, 6 points to class 9, 7 reaches assembly 5 and 8 reaches
    // namespace -1. That makes five messages, one per bad entry, and the valid 0 at the end still
    // runs.
    manager->m_BeforeMethodExecutionOrders = {-1, 100, 6, 7, 8, 0};
    LogCapture log;
    LoadScene(RuntimeInitializeOnLoadManager::kFirstSceneLoadingMode);
    EXPECT_EQ((std::vector<std::string>{"Boot.First", "<awake>"}), s_Invoked);
    EXPECT_EQ(5u, log.Messages().size());
}

TEST_F(StartupMethodsTest, NoManagerOrNoScriptRuntimeDoesNothing)
{
    manager->m_BeforeMethodExecutionOrders = {0};
    // First the manager is there but the hooks are empty; then the hooks return and the manager is
    // missing. Either one alone must stop the calls, which leaves the two markers.
    Seam<RuntimeInitializeScriptHooks>() = RuntimeInitializeScriptHooks();
    LoadScene(RuntimeInitializeOnLoadManager::kFirstSceneLoadingMode);
    SetManagerPtrInContext(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
    Seam<RuntimeInitializeScriptHooks>() = {&FindClass, &FindMethod, &Invoke};
    LoadScene(RuntimeInitializeOnLoadManager::kFirstSceneLoadingMode);
    EXPECT_EQ((std::vector<std::string>{"<awake>", "<awake>"}), s_Invoked);
}

// The stored layout: version 1; the stream aligns to 4 bytes after the
// namespace names, after each of the two record lists, after the last order
// list, and inside the records after the fields the layout names.
TEST(StartupMethodTables, TypeTreeAlignsWhereTheStoredLayoutDoes)
{
    ManagerHandle<RuntimeInitializeOnLoadManager> manager;
    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    // "type name" and whether the stream aligns after the node, per line.
    std::vector<std::string> nodes;
    std::istringstream dump(tree.Dump());
    for (std::string line; std::getline(dump, line);)
    {
        std::istringstream words(line);
        std::string type, name, word;
        words >> type >> name;
        uint32_t flags = 0;
        while (words >> word)
        {
            // The value after this word is printed in hexadecimal, so the stream is switched for
            // that one number and then back.
            if (word == "flags")
                words >> std::hex >> flags >> std::dec;
        }
        // Keeps the fields whose names start with "m_", which drops the nodes describing the
        // inside of vectors and strings. Searching backwards from position 0 matches a prefix and
        // nothing further along.
        if (name.rfind("m_", 0) == 0)
            nodes.push_back(type + " " + name + ((flags & 0x4000) != 0 ? " align" : ""));
    }
    const std::vector<std::string> expected = {
        "vector m_AssemblyNames",
        "vector m_NamespaceNames align",
        "vector m_ClassInfos align",
        "int m_AssemblyNameIndex",
        "int m_NamespaceIndex align",
        "string m_ClassName align",
        "int m_NumOfMethods",
        "int m_MethodIndex align",
        "bool m_IsTavixClass align",
        "vector m_ClassMethodInfos align",
        "int m_ClassIndex",
        "string m_MethodName align",
        "int m_OrderNumber align",
        "vector m_BeforeTavixMethodExecutionOrders",
        "vector m_AfterTavixMethodExecutionOrders",
        "vector m_BeforeMethodExecutionOrders",
        "vector m_AfterMethodExecutionOrders align",
    };
    EXPECT_EQ(expected, nodes) << tree.Dump();
    EXPECT_NE(tree.Dump().find("ClassInfo data"), std::string::npos);
    EXPECT_NE(tree.Dump().find("ClassMethodInfo data"), std::string::npos);
    EXPECT_EQ(1, tree.GetNodes()[0].m_Version);
}

TEST(StartupMethodTables, StreamForm)
{
    ManagerHandle<RuntimeInitializeOnLoadManager> empty;
    // An empty object is eight lists, each stored as a four-byte count of zero.
    EXPECT_EQ(32u, WriteObject(*empty).size());

    ManagerHandle<RuntimeInitializeOnLoadManager> tables;
    // Five characters force three bytes of padding and the flag needs three more, so the record
    // takes 32 bytes and the object 64.
    tables->m_ClassInfos = {{0, 0, "Abcde", 1, 0, true}};
    // Count 4 + (4 + 4 + (4 + 5 + 3) + 4 + 4 + 1 + 3) + the other seven counts.
    EXPECT_EQ(4u + 32u + 7u * 4u, WriteObject(*tables).size());

    // The name lengths 15, 1, 0, 4 and 3 call for different amounts of padding. The order number
    // -1 checks the sign, and 0x01020304 has four distinct bytes, so a changed byte order would
    // show.
    tables->m_AssemblyNames = {"Assembly-CSharp", "a"};
    tables->m_NamespaceNames = {"", "Game"};
    tables->m_ClassMethodInfos = {{0, "Init", 3}, {0, "Go!", -1}};
    tables->m_BeforeTavixMethodExecutionOrders = {1, 0};
    tables->m_AfterMethodExecutionOrders = {0x01020304};
    ExpectReadsReproduceWrite(*tables);
}
}

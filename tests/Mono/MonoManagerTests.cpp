/*
 * Checks how a script manager claims its context slot, turns assembly names into images, stores
 * its scripts and names, maps class IDs to managed classes and back, and counts shared script
 * caches. Making a manager overwrites the context's slot, so a test that makes one has to put the
 * old manager back, by hand or through the scoped helper below. The context's own manager serves
 * as the reference: its images are compared with those of a loose manager, and the class and cache
 * tests work on the shared scripting manager directly.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// A script manager outside the context (the context's one is put back after
// the new one took its slot), destroyed at the end of the scope.
class LooseManager
{
public:
    LooseManager()
    {
        // Must be read before Produce, which puts the new manager in the slot; afterwards the old
        // pointer could not be found there.
        MonoManager* context = GetMonoManagerPtr();
        m_Manager = static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kMonoManager, context);
    }
    // By now the slot names the context's manager again, so destroying this one leaves no dangling
    // pointer in it.
    ~LooseManager() { Object::DestroySingleObject(m_Manager); }
    MonoManager* operator->() const { return m_Manager; }
    MonoManager& operator*() const { return *m_Manager; }

private:
    // Owned and destroyed exactly once, so a LooseManager must not be copied.
    MonoManager* m_Manager;
};

// Lists the direct children in order as "name:type", for example "m_Scripts:set", without going
// deeper.
std::vector<std::string> ChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.GetName()) + ":" + child.GetType());
    return names;
}
}

TEST(MonoManager, AManagerTakesTheContextSlotWhenMade)
{
    MonoManager* context = GetMonoManagerPtr();
    Object* made = Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault);
    EXPECT_EQ(GetMonoManagerPtr(), made);
    // The slot is restored before the new manager is destroyed, so it never names a dead object.
    SetManagerPtrInContext(ManagerContext::kMonoManager, context);
    Object::DestroySingleObject(made);
    EXPECT_EQ(GetMonoManagerPtr(), context);
}

TEST(MonoManager, AssemblyNamesGiveImagesInOrder)
{
    MonoManager& context = GetMonoManager();
    LooseManager manager;
    // Every name keeps its place in the image list, with null where no image was loaded. Indexes
    // therefore stay in step with the names: five names, five entries, two of them real images.
    manager->m_AssemblyNames = {"TavixTests.dll", "", "TavixEngine.dll", "../Managed/TavixTests.dll", "Missing.dll"};
    CapturedLog log;
    manager->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(manager->GetAssemblyImages().size(), 5u);
    // The context holds the engine at 0 and the tests at 1. The order is reversed here, which
    // shows that the index follows the name list.
    EXPECT_EQ(manager->GetAssemblyImage(0), context.GetAssemblyImage(1));
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(2), context.GetAssemblyImage(0));
    EXPECT_EQ(manager->GetAssemblyImage(3), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(4), nullptr);
    // One past the end reads as null instead of going out of bounds.
    EXPECT_EQ(manager->GetAssemblyImage(5), nullptr);
    EXPECT_EQ(manager->GetAssemblyIndexOfImage(context.GetAssemblyImage(0)), 2);
    // A null image matches the first null entry, the one of the empty name at index 1, so a found
    // index does not prove that an assembly was loaded.
    EXPECT_EQ(manager->GetAssemblyIndexOfImage(nullptr), 1);
    // The path and the missing file are reported; the empty name is not.
    int errors = 0;
    for (const CapturedLog::Entry& entry : log.entries)
        errors += entry.logType == kLogTypeError ? 1 : 0;
    EXPECT_EQ(errors, 2) << log.console;
    EXPECT_NE(log.console.find("\"../Managed/TavixTests.dll\" is not a file name"), std::string::npos) << log.console;
}

TEST(MonoManager, TransfersScriptsAndAssemblyNames)
{
    LooseManager stored;
    // Put in with 12 first; the set orders by ID, so -4 is written first.
    stored->GetScripts() = {MonoScriptRef{12}, MonoScriptRef{-4}};
    stored->m_AssemblyNames = {"TavixEngine.dll", "", "Game.dll"};
    const std::vector<uint8_t> bytes = WriteBytes(*stored, "MonoManager");
    // Count, then {instance ID, 64-bit zero} per script in ID order; then the names.
    ASSERT_GE(bytes.size(), 28u);
    // The set takes 4 + 2 * 12 = 28 bytes. These four words are the count 2, the ID -4 and the two
    // halves of its 64-bit zero.
    int32_t words[4];
    std::memcpy(words, bytes.data(), sizeof(words));
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], -4);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 0);

    LooseManager read;
    read->GetScripts() = {MonoScriptRef{99}};  // cleared by the read
    // The bytes consumed must equal the bytes written, so a field left unread at the end would
    // show.
    EXPECT_EQ(ReadBytes<BinaryRead>(bytes, *read), bytes.size());
    EXPECT_EQ(read->GetScripts(), stored->GetScripts());
    EXPECT_EQ(read->m_AssemblyNames, stored->m_AssemblyNames);

    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);
    EXPECT_EQ(ChildNames(tree.Root()),
              (std::vector<std::string>{"m_Scripts:set", "m_AssemblyNames:vector"}));
    EXPECT_EQ(tree.Root()->m_Version, 2);
    // Walks from the root to m_Scripts, to the array below it, to the array's first child and on
    // to that child's sibling, which describes one element.
    TypeTreeIterator element = tree.Root().Children().Children().Children().Next();
    EXPECT_STREQ(element.GetType(), "PPtr<MonoScript>");
}

TEST(MonoManager, ClassTablesJoinEngineAndManagedClasses)
{
    ScriptingManager& manager = GetScriptingManager();
    ScriptingClass* object = TestClass("Object", "TavixEngine");
    ScriptingClass* globalManager = TestClass("GlobalGameManager", "TavixEngine");
    // MonoManager has no managed class: its nearest ancestor with one gives it.
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassMonoManager), globalManager);
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassGlobalGameManager), globalManager);
    // A managed GameManager exists but is no engine object wrapper.
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassGameManager), object);
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassObject), object);
    // These IDs give null and do not fall back to Object as a known class without a usable wrapper
    // does.
    EXPECT_EQ(manager.ClassIDToScriptingClass(326), nullptr);
    EXPECT_EQ(manager.ClassIDToScriptingClass(5000), nullptr);
    EXPECT_EQ(manager.ClassIDToScriptingClass(-1), nullptr);

    struct Case
    {
        ScriptingClass* klass;
        ClassID classID;
    };
    // The way back gives a class its own ID: globalManager maps to GlobalGameManager although
    // MonoManager also leads to it. Classes without an ID, and null, give -1.
    const Case cases[] = {
        {globalManager, kClassGlobalGameManager},
        {object, kClassObject},
        {FindScriptingClass("", "System", "Int32"), 100000},
        {FindScriptingClass("", "System", "Boolean"), 100001},
        {FindScriptingClass("", "System", "Single"), 100002},
        {TestClass("Calls"), -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.ScriptingClassToClassID(c.klass), c.classID) << ScriptingClassGetName(c.klass);

    ScriptingObject* wrapper = CreateScriptingObjectForClassID(kClassMonoManager);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), globalManager);
    EXPECT_EQ(GetScriptingClassForClassID(kClassObject), object);
}

TEST(MonoManager, ScriptCacheRegistryKeepsItsReferenceLast)
{
    ScriptingManager& manager = GetScriptingManager();
    MonoScriptCache* cache = MonoScriptCache::Create(TestClass("Calls"), 0xC0FFEE);
    cache->Retain();  // a first holder: now registered
    ASSERT_EQ(manager.FindScriptCache(0xC0FFEE), cache);
    // One reference belongs to the holder and one to the registry.
    EXPECT_EQ(cache->GetReferenceCount(), 2);
    cache->Retain();  // a second holder

    // Another cache for the same hash is not registered over the first.
    MonoScriptCache* other = MonoScriptCache::Create(nullptr, 0xC0FFEE);
    other->Retain();
    EXPECT_EQ(manager.FindScriptCache(0xC0FFEE), cache);
    // Two releases against one Retain: this cache was never registered, so the reference it had
    // from its creation has to be dropped here as well.
    other->Release();
    other->Release();

    cache->Release();  // count 2: still a holder, the registry keeps it
    EXPECT_EQ(manager.FindScriptCache(0xC0FFEE), cache);
    EXPECT_EQ(cache->GetReferenceCount(), 2);
    // Other caches may be registered at this point, so only the difference is checked.
    const int32_t before = manager.GetScriptCacheCount();
    cache->Release();  // the last holder: the registry's reference goes too
    EXPECT_EQ(manager.FindScriptCache(0xC0FFEE), nullptr);
    EXPECT_EQ(manager.GetScriptCacheCount(), before - 1);
}

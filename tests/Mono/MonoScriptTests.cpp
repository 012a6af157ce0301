// Script assets: their stored forms, class resolution (on the loading thread
// too), the script manager's set, and the least script behaviour.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// The script is only named here; its class stays unresolved until one of the AwakeFromLoad calls.
// The caller has to destroy it.
MonoScript* MakeScript(const char* className, const char* nameSpace = "TavixTests",
                       const char* assembly = "TavixTests.dll")
{
    MonoScript* script =
        static_cast<MonoScript*>(Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    script->Init("", className, nameSpace, assembly, false);
    return script;
}

// Gives the direct children in stored order as "name:type", so a moved, renamed or retyped field
// changes the list.
std::vector<std::string> ScriptTypeChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.GetName()) + ":" + child.GetType());
    return names;
}

// A script asset as version 1 stored it.
struct ScriptVersion1
{
    // The defaults are what the conversion test expects back, apart from the identifier, which
    // each case sets.
    std::string m_Name = "Old";
    int32_t m_ExecutionOrder = -3;
    std::string m_ClassName = "Mover";
    std::string m_Namespace = "Game";
    std::string m_AssemblyIdentifier;
    // Names the real asset type, not this struct, since the data is read back into a script.
    static const char* GetTypeString() { return "MonoScript"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version comes before the fields, and the order of the calls below is the stored
        // layout. Compared with the current one it has no properties hash and no editor flag, and
        // an identifier in place of the assembly name.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Transfer(m_Namespace, "m_Namespace");
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
    }
};
}

TEST(MonoScript, StoresItsNamesAfterTheNameAndNoText)
{
    ManagerHandle<MonoScript> script;
    script->SetName("Mover");
    script->Init("text that is never stored", "Mover", "Game", "Assembly - Game.dll", true);
    script->SetExecutionOrder(-20);
    TypeTree tree;
    GenerateTypeTree(*script, tree, 0);
    EXPECT_EQ(tree.Root()->m_Version, 4);
    EXPECT_EQ(ScriptTypeChildNames(tree.Root()),
              (std::vector<std::string>{"m_Name:string", "m_ExecutionOrder:int", "m_PropertiesHash:Hash128",
                                        "m_ClassName:string", "m_Namespace:string", "m_AssemblyName:string",
                                        "m_IsEditorScript:bool"}));
    // Strings are a 4-byte count and then the text filled up to a multiple of 4: "Mover" has 5
    // characters and takes 8 bytes, "Assembly - Game.dll" has 19 and takes 20. The flag at the end
    // is not filled up, so the total is 77.
    const std::vector<uint8_t> bytes = WriteObject(*script);
    // Name (4 + 8), order 4, hash 16, class (4 + 8), namespace (4 + 4),
    // assembly (4 + 20), flag 1.
    EXPECT_EQ(bytes.size(), 12u + 4u + 16u + 12u + 8u + 24u + 1u);
    // The string is built from the whole byte range, zeros included, so the search does not stop
    // at the first zero byte.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("never stored"), std::string::npos);

    // Every read kind reproduces the write (the swapped one swaps the order).
    ExpectReadsReproduceWrite(*script);
    ManagerHandle<MonoScript> read;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(read->GetAssemblyName(), "Assembly - Game.dll");
    EXPECT_EQ(read->GetExecutionOrder(), -20);
    EXPECT_TRUE(read->IsEditorScript());
    // The text was given to Init but is not in the bytes, so a script that was read has none.
    EXPECT_EQ(read->GetScript(), "");
}

TEST(MonoScript, VersionOneIdentifiersBecomeAssemblyNames)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    };
    // An ordinary identifier gets "Assembly - " in front and ".dll" behind. The two special ones
    // map to fixed assembly names and also replace the namespace: each case stores "Game", yet the
    // last two must come back with the engine's or editor's own.
    const Case cases[] = {
        {"Game", "Assembly - Game.dll", "Game"},
        {"Tavix Engine Special", "TavixEngine.dll", "TavixEngine"},
        {"Tavix Editor Special", "TavixEditor.dll", "TavixEditor"},
    };
    for (const Case& c : cases)
    {
        ScriptVersion1 stored;
        stored.m_AssemblyIdentifier = c.identifier;
        ManagerHandle<MonoScript> script;
        ReadOlderLayout(stored, *script);
        EXPECT_EQ(script->GetAssemblyName(), c.assembly) << c.identifier;
        EXPECT_EQ(script->GetNameSpace(), c.nameSpace) << c.identifier;
        EXPECT_EQ(script->GetClassNameString(), "Mover");
        EXPECT_EQ(script->GetExecutionOrder(), -3);
    }
}

TEST(MonoScript, AStoredLengthPastTheDataReadsNothing)
{
    ManagerHandle<MonoScript> script;
    // The asset's own name is left empty, so it takes only its 4-byte count. That puts the class
    // name's count at 4 + 4 + 16 = 24.
    script->Init("", "Mover", "Game", "Game.dll", false);
    std::vector<uint8_t> bytes = WriteObject(*script);
    // The class name's byte count (after name 4, order 4, hash 16) claims more than is left.
    const int32_t huge = 0x7fffff00;
    // The value is positive as a signed 32-bit number, so a check for negative lengths would let
    // it through; it has to be compared with the bytes that remain.
    std::memcpy(bytes.data() + 24, &huge, sizeof(huge));
    ManagerHandle<MonoScript> read;
    LogCapture log;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(read->GetClassNameString(), "");
    // The assembly name's own bytes are intact, but they come after the bad count, so nothing is
    // read from them either.
    EXPECT_EQ(read->GetAssemblyName(), "");
}

TEST(MonoScript, NamesAndClassResolution)
{
    MonoScript* script = MakeScript("Recorder");
    // With an empty namespace the full name must have no leading dot.
    MonoScript* global = MakeScript("GlobalAsset", "");
    EXPECT_EQ(script->GetScriptFullClassName(), "TavixTests.Recorder");
    EXPECT_EQ(global->GetScriptFullClassName(), "GlobalAsset");
    EXPECT_STREQ(script->GetScriptClassName(), "Recorder");

    // Made from code: the class is looked up when awoken.
    EXPECT_EQ(script->GetClass(), nullptr);
    // -1 means that no look-up has happened yet. A look-up that failed gives
    // kScriptKindClassNotFound instead, as the missing script below shows.
    EXPECT_EQ(script->GetScriptType(), -1);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    global->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(script->GetClass(), TestClass("Recorder"));
    EXPECT_EQ(script->GetScriptType(), kScriptKindMonoBehaviour);
    EXPECT_EQ(global->GetScriptType(), kScriptKindScriptableObject);
    EXPECT_EQ(MonoScript::GetClassIdentifier(TestClass("Recorder")), "TavixTests:TavixTests:Recorder");
    // A nested class is looked up with a slash, but its identifier joins the two names with a
    // plus.
    EXPECT_EQ(MonoScript::GetClassIdentifier(TestClass("Outer/Inner")), "TavixTests:TavixTests:Outer+Inner");
    EXPECT_EQ(MonoScript::GetClassIdentifier(nullptr), "ClassNotFound");

    // Scripts of one class share a cache; an unknown class gets the
    // class-not-found cache.
    MonoScript* second = MakeScript("Recorder");
    second->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The same pointer, not just equal contents: both scripts hold one shared cache.
    EXPECT_EQ(second->GetScriptCache(), script->GetScriptCache());
    MonoScript* missing = MakeScript("NoSuchClass");
    missing->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(missing->GetScriptType(), kScriptKindClassNotFound);

    for (MonoScript* made : {script, global, second, missing})
        Object::DestroySingleObject(made);
}

TEST(MonoScript, ALoadingThreadResolvesTheClassOnceAfterTheRead)
{
    const PreloadManagerHooks& hooks = Seam<PreloadManagerHooks>();
    // The hooks are function pointers, so the test stops here if they were not set, before the
    // thread calls them.
    ASSERT_NE(hooks.attachThreadToDomain, nullptr);
    MonoScript* script = MakeScript("Asset");
    // Fetched on this thread and handed over, so that the loader can attach to the same domain.
    void* domain = hooks.getScriptDomain();
    // Capturing by reference is fine because join returns before the captured locals go away. The
    // thread attaches before the class look-up, which needs the scripting runtime, and detaches as
    // its last step.
    std::thread loader([&] {
        hooks.attachThreadToDomain(domain);
        script->AwakeFromLoadThreaded();
        hooks.detachThreadFromScripting();
    });
    // Joining also makes the loader's writes to the script visible to the checks that follow.
    loader.join();
    EXPECT_EQ(script->GetClass(), TestClass("Asset"));
    MonoScriptCache* cache = script->GetScriptCache();
    // The main thread's after-load step of a read object does not look again.
    script->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(script->GetScriptCache(), cache);
    Object::DestroySingleObject(script);
}

TEST(MonoScript, SearchesDropDeadEntries)
{
    MonoScriptSet& scripts = GetScriptingManager().GetScripts();
    MonoScript* kept = MakeScript("Asset");
    MonoScript* gone = MakeScript("Recorder");  // newer: the lower ID, visited first
    kept->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Saved before the object is destroyed, to ask the set for its entry afterwards.
    const InstanceID goneID = gone->GetInstanceID();
    // The test depends on this order. The set goes by ID, so a search for "Asset" meets the dead
    // entry before it reaches the kept one.
    ASSERT_LT(goneID, kept->GetInstanceID());
    Object::DestroySingleObject(gone);

    EXPECT_EQ(scripts.FindByClassName("Asset"), kept);
    // Must follow the search above, because it is the search that removes the dead entry.
    EXPECT_EQ(scripts.count(MonoScriptRef{goneID}), 0u);
    EXPECT_EQ(scripts.FindByClass(TestClass("Asset")), kept);
    // Null finds nothing instead of matching a script that has no class.
    EXPECT_EQ(scripts.FindByClass(nullptr), nullptr);
    // Class names are compared with letter case.
    EXPECT_EQ(scripts.FindByClassName("asset"), nullptr);

    // Unlike a script from MakeScript, this one comes back with its class resolved and already in
    // the manager's set. Its assembly name comes from the class, its properties hash is zero, and
    // the caller destroys it.
    MonoScript* created = CreateMonoScriptForClass(TestClass("DerivedAsset"));
    EXPECT_EQ(scripts.FindByClassName("DerivedAsset"), created);
    EXPECT_EQ(created->GetAssemblyName(), "TavixTests.dll");
    EXPECT_EQ(created->GetPropertiesHash(), Hash128());
    EXPECT_EQ(created->GetClass(), TestClass("DerivedAsset"));
    Object::DestroySingleObject(kept);
    Object::DestroySingleObject(created);
}

TEST(MonoScript, BehavioursTakeTheirScriptsClassFromLoadingAndFromTheirData)
{
    MonoScript* recorder = MakeScript("Recorder");
    // Set so that the hook's answer of 12 below can only come from this script.
    recorder->SetExecutionOrder(12);
    recorder->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MonoScript* abstractScript = MakeScript("AbstractBehaviour");
    abstractScript->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const ScriptLoadingHooks* hooks = &Seam<ScriptLoadingHooks>();
    ASSERT_NE(hooks->setBehaviourScript, nullptr);
    EXPECT_EQ(hooks->getScriptExecutionOrder(*recorder), 12);

    // The loader wires a produced behaviour to its script before its data.
    ManagerHandle<MonoBehaviour> loaded;
    // Gives the script both by ID and by pointer. The managed instance exists right after this
    // call, before any data is read.
    hooks->setBehaviourScript(*loaded, recorder->GetInstanceID(), recorder);
    EXPECT_EQ(hooks->getBehaviourScript(*loaded), recorder->GetInstanceID());
    ASSERT_NE(loaded->GetInstance(), nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(loaded->GetInstance()), TestClass("Recorder"));
    // Kept to show that reading data with the same script reference does not build a new instance.
    ScriptingObject* instance = loaded->GetInstance();

    // Its data holds the same reference: the instance stays. Data naming
    // another script rebuilds it; a script of an abstract class gives none.
    loaded->SetName("Named");
    // These bytes refer to the recorder script and are read twice: into the behaviour that already
    // uses it, and into one that has another script.
    const std::vector<uint8_t> bytes = WriteObject(*loaded);
    ReadBytes<BinaryRead>(bytes, *loaded);
    EXPECT_EQ(loaded->GetInstance(), instance);
    EXPECT_STREQ(loaded->GetName(), "Named");

    ManagerHandle<MonoBehaviour> other;
    // Only the ID is given. The abstract kind reported below shows that the script was found
    // through it.
    other->SetScript(abstractScript->GetInstanceID(), nullptr);
    EXPECT_EQ(other->GetInstance(), nullptr);
    EXPECT_EQ(other->GetScriptType(), kScriptKindAbstract);
    // The reference in the data replaces the abstract script, so a behaviour that had no instance
    // now gets one of class Recorder.
    ReadBytes<BinaryRead>(bytes, *other);
    ASSERT_NE(other->GetInstance(), nullptr);
    EXPECT_EQ(other->GetScriptClassName(), "Recorder");
    EXPECT_EQ(other->GetScriptFullClassName(), "TavixTests.Recorder");

    // A throwing constructor is logged; the instance stays connected.
    ManagerHandle<MonoBehaviour> throwing;
    LogCapture log;
    // Builds the instance straight from a class, without setting a script asset first.
    throwing->CreateInstanceForClass(TestClass("ThrowingBehaviour"), nullptr);
    EXPECT_NE(throwing->GetInstance(), nullptr);
    EXPECT_NE(log.Text().find("constructor failed"), std::string::npos) << log.Text();

    // The behaviours outlive their scripts here: their handles end with the scope, after these
    // calls.
    Object::DestroySingleObject(recorder);
    Object::DestroySingleObject(abstractScript);
}

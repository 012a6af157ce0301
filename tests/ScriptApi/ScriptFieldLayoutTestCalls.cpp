// Script fields as type-tree nodes and read back by a stored tree: the C#
// layout tests' native reader (TavixEngine.Tests.ScriptFieldLayoutProbe)
// and the node tables seen from the engine's side.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Mono/ScriptFieldTypeTree.h"
#include "Runtime/Mono/ScriptFieldVersionedRead.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Describes managed objects' script fields as type trees and reads serialized bytes back through
// them. The natives registered for the C# tests build a tree from one object and use it to swap
// bytes or to fill another object. The native tests check the tree's nodes directly, or write
// small serialized files by hand, load them through the persistent manager and compare the fields
// of the resulting instances. The file fixture sets up that manager and a temporary folder, and a
// fixture derived from it also counts whether each script object took the binary or the versioned
// read.
struct ScriptFieldLayoutScriptCache
{
    explicit ScriptFieldLayoutScriptCache(ScriptingClass* klass) : cache(MonoScriptCache::Create(klass, 0)) {}
    ~ScriptFieldLayoutScriptCache() { cache->Release(); }
    MonoScriptCache* cache;
};

// The script fields under a root "Base", as the behaviour's transfer opens it.
void GenerateScriptTree(ScriptingObject* instance, TypeTree& tree)
{
    // The class comes from the object itself, so the tree describes its runtime type. Generating
    // can also change the object: a null field of a nested class is given a new instance.
    ScriptingClass* klass = ScriptingObjectGetClass(instance);
    ScriptFieldLayoutScriptCache cache(klass);
    // Clearing first lets a caller pass the same tree again without the new nodes landing beside
    // the old ones.
    tree.Reset();
    TypeTreeGenerate transfer(tree, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, instance, klass, cache.cache);
    transfer.EndField();
}

// Fills the target's fields from bytes laid out as the stored tree says. The fields asked for are
// those of the target's class, so the two layouts may differ; the tree must describe the bytes.
void ReadByTree(ScriptingObject* target, const TypeTree& stored, const std::vector<uint8_t>& bytes, uint32_t flags)
{
    ScriptingClass* klass = ScriptingObjectGetClass(target);
    ScriptFieldLayoutScriptCache cache(klass);
    // Small blocks: values cross block ends.
    VectorCacheReader source(bytes, 64);
    VersionedRead read;
    // Setting up the versioned read yields the reader it will pull from. That reader then has to
    // be given the byte source before the first field is begun.
    CachedReader& reader = read.InitRead(stored.Root(), 0, bytes.size(), flags, kMemTempAlloc);
    reader.InitRead(source, 0, bytes.size());
    read.BeginField("Base", "MonoBehaviour", nullptr, false);
    TransferScriptFields(read, target, klass, cache.cache);
    read.EndField();
    reader.End();
}

// Returns 1 once the target has been read, or 0 when the bytes could not be swapped by the tree,
// in which case the target is left unread.
int32_t ReadWithLayoutOf(ScriptingObject* target, ScriptingObject* stored, ScriptingArray* bytes, bool swapBytes,
                         bool loadingThread)
{
    // Works on a native copy, so swapping never alters the caller's managed array.
    std::vector<uint8_t> data(size_t(ScriptingArrayLength(bytes)));
    if (!data.empty())
        std::memcpy(data.data(), ScriptingArrayElementAddress(bytes, 0, 1), data.size());
    int32_t result = 1;
    auto run = [&] {
        TypeTree tree;
        GenerateScriptTree(stored, tree);
        // The input is in native byte order. It is first swapped by the tree and then read with
        // the swap flag, which turns each value back, so the target should end up with the same
        // values as in an unswapped read.
        if (swapBytes && !SwapObjectBytesByTypeTree(data, tree))
        {
            result = 0;
            return;
        }
        uint32_t flags = swapBytes ? uint32_t(kSwapEndianess) : 0u;
        if (loadingThread)
            flags |= kThreadedSerialization;
        ReadByTree(target, tree, data, flags);
    };
    if (loadingThread)
    {
        // The domain is fetched on the calling thread because the new thread needs it to attach,
        // and it must be attached before it touches managed objects.
        ScriptingDomain* domain = ScriptingGetDomain();
        std::thread thread([&] {
            ScriptingThread* attached = ScriptingThreadAttach(domain);
            run();
            ScriptingThreadDetach(attached);
        });
        // The thread's lambda captures locals by reference, so it has to finish before they go out
        // of scope and before the result is returned.
        thread.join();
    }
    else
        run();
    return result;
}

// Swaps a copy and writes it back only on success, so a failed swap returns 0 with the managed
// array unchanged.
int32_t SwapByTreeOf(ScriptingObject* stored, ScriptingArray* bytes)
{
    const size_t length = size_t(ScriptingArrayLength(bytes));
    // An empty array has no element 0 to take the address of. A null pointer with length 0 still
    // makes a valid empty vector.
    uint8_t* elements = length > 0 ? static_cast<uint8_t*>(ScriptingArrayElementAddress(bytes, 0, 1)) : nullptr;
    std::vector<uint8_t> data(elements, elements + length);
    TypeTree tree;
    GenerateScriptTree(stored, tree);
    if (!SwapObjectBytesByTypeTree(data, tree))
        return 0;
    if (length > 0)
        std::memcpy(elements, data.data(), length);
    return 1;
}

// Allocation alone does not run the constructor, so it is invoked here to give the fields their
// initial values.
ScriptingObject* NewManaged(const char* className)
{
    ScriptingObject* object = ScriptingObjectNew(ManagedTestClass(className));
    ScriptingInvokeDefaultConstructor(object);
    return object;
}

// The node at a path of field names ("c/Array/data"); null when absent.
TypeTreeIterator Find(const TypeTree& tree, const std::string& path)
{
    TypeTreeIterator node = tree.Root();
    size_t start = 0;
    while (!node.IsNull() && start <= path.size())
    {
        // For "c/Array", the first pass takes "c" (0 to 1) and the second "Array" (2 to 7). The
        // start then becomes 8, past the size of 7, and the loop ends on the node. When no slash
        // is left, the minimum turns npos into the path's end.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        TypeTreeIterator child = node.Children();
        // The first sibling with the name wins. When none matches, the child runs off the end as
        // null, which ends the outer loop and is returned.
        while (!child.IsNull() && name != child.GetName())
            child = child.Next();
        node = child;
        start = end + 1;
    }
    return node;
}
}

// Has to run before the C# tests call these methods. The functions are passed as untyped pointers,
// so nothing here checks that their parameters match the managed declarations; change both sides
// together.
void RegisterScriptFieldLayoutTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldLayoutProbe::ReadWithLayoutOf",
                             reinterpret_cast<const void*>(&ReadWithLayoutOf));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldLayoutProbe::SwapByTreeOf",
                             reinterpret_cast<const void*>(&SwapByTreeOf));
}

TEST(ScriptFieldTypeTree, EveryFormMatchesItsStoredLayout)
{
    ScriptingObject* shape = NewManaged("TreeShape");
    TypeTree tree;
    GenerateScriptTree(shape, tree);
    const uint32_t kAlign = kAlignBytesFlag;
    const uint32_t kChildAligns = kAnyChildUsesAlignBytesFlag;
    const struct
    {
        const char* path;
        const char* type;
        // -1 marks a size that depends on the data, and it spreads upwards: TreeItem is -1 because
        // its name is a string. Fixed sizes add up, as in a PPtr's 12, which is 4 for m_FileID and
        // 8 for m_PathID.
        int32_t byteSize;
        // The child flag sits on a node when something below it aligns: "c" carries it because
        // "c/Array" has the align flag. "shorts" aligns on the vector itself, so it has no child
        // flag.
        uint32_t metaFlags;
        int version;
    } expected[] = {
        {"a", "int", 4, 0x800, 1},
        {"b", "UInt8", 1, 0x900 | kAlign, 1},
        {"c", "string", -1, 0x800 | kChildAligns, 1},
        {"c/Array", "Array", -1, 0x801 | kAlign, 1},
        {"c/Array/size", "int", 4, 0x801, 1},
        {"c/Array/data", "char", 1, 0x801, 1},
        {"ch", "UInt16", 2, 0x2000800 | kAlign, 1},
        {"floats", "vector", -1, 0x800, 1},
        {"floats/Array", "Array", -1, 0x800, 1},
        {"floats/Array/data", "float", 4, 0x800, 1},
        {"flags", "vector", -1, 0x900 | kAlign | kChildAligns, 1},
        {"flags/Array", "Array", -1, 0x900 | kAlign, 1},
        {"flags/Array/data", "UInt8", 1, 0x900, 1},
        {"shorts", "vector", -1, 0x800 | kAlign, 1},
        {"shorts/Array", "Array", -1, 0x800, 1},
        {"names", "vector", -1, 0x800 | kChildAligns, 1},
        {"names/Array/data", "string", -1, 0x800 | kChildAligns, 1},
        {"names/Array/data/Array", "Array", -1, 0x801 | kAlign, 1},
        {"points/Array/data", "Vector3f", 12, 0x200800, 1},
        {"points/Array/data/z", "float", 4, 0x200800, 1},
        {"item", "TreeItem", -1, 0x800 | kChildAligns, 1},
        {"item/id", "int", 4, 0x800, 1},
        {"item/name", "string", -1, 0x800 | kChildAligns, 1},
        {"items", "TreeItem", -1, 0x800 | kChildAligns, 1},
        {"items/Array/data", "Generic Mono", -1, 0x800 | kChildAligns, 1},
        {"items/Array/data/id", "int", 4, 0x800, 1},
        {"items/Array/data/name", "string", -1, 0x800 | kChildAligns, 1},
        {"target", "PPtr<$Transform>", 12, 0x800, 1},
        {"target/m_FileID", "int", 4, 0x801, 1},
        {"target/m_PathID", "SInt64", 8, 0x801, 1},
        {"targets/Array/data", "PPtr<$Transform>", 12, 0x800, 1},
        {"c32", "ColorRGBA", 4, 0x800, 2},
        {"c32/rgba", "unsigned int", 4, 0x801, 1},
        {"mask", "BitField", 4, 0x800, 2},
        {"mask/m_Bits", "unsigned int", 4, 0x400801, 1},  // the bit field's 0x400001 on script data
        {"color", "ColorRGBA", 16, 0x200800, 1},
        {"color/a", "float", 4, 0x200801, 1},
        {"m", "Matrix4x4f", 64, 0x800, 1},
        {"m/e13", "float", 4, 0x800, 1},
        {"bounds", "AABB", 24, 0x800, 1},
        {"bounds/m_Extent", "Vector3f", 12, 0x200800, 1},
        {"bounds/m_Extent/y", "float", 4, 0x200800, 1},
        {"offset", "RectOffset", 16, 0x800, 1},
        {"offset/m_Bottom", "int", 4, 0x800, 1},
        {"curve", "AnimationCurve", -1, 0x800, 2},
        {"curve/m_Curve/Array/data", "Keyframe", 16, 0x801, 1},
        {"curve/m_RotationOrder", "int", 4, 0x801, 1},
        {"empty", "TreeEmpty", 0, 0x800, 1},
    };
    for (const auto& row : expected)
    {
        TypeTreeIterator node = Find(tree, row.path);
        // Stops the test on a missing node, since the checks below dereference it.
        ASSERT_FALSE(node.IsNull()) << row.path;
        EXPECT_STREQ(row.type, node.GetType()) << row.path;
        EXPECT_EQ(row.byteSize, node->m_ByteSize) << row.path;
        EXPECT_EQ(row.metaFlags, node->m_MetaFlag) << row.path << std::hex << " 0x" << node->m_MetaFlag;
        EXPECT_EQ(row.version, node->m_Version) << row.path;
    }
    // A class without serialized fields still gets a node of its own, with size 0 and nothing
    // under it.
    EXPECT_TRUE(Find(tree, "empty").Children().IsNull());
    EXPECT_EQ(1, Find(tree, "c/Array")->m_IsArray);
    // The first nodes in field order; the items' elements are described once.
    const char* order[] = {"a", "b", "c", "ch", "floats"};
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : order)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(name, field.GetName());
        field = field.Next();
    }
    // Fields held in the instance record their offset in it, marked.
    ScriptingField* a = ScriptingClassGetField(ManagedTestClass("TreeShape"), "a");
    // The mark is the top bit. An offset of 16, for example, would be recorded as 0x80000010,
    // which is negative as a signed value, hence the casts.
    EXPECT_EQ(int32_t(uint32_t(ScriptingFieldGetOffset(a)) | 0x80000000u), Find(tree, "a").GetByteOffset());
}

TEST(ScriptFieldTypeTree, ArrayLengthsDoNotChangeTheTreeAndNullNestedFieldsGetObjects)
{
    ScriptingClass* klass = ManagedTestClass("TreeShape");
    ScriptingObject* empty = NewManaged("TreeShape");
    ScriptingObject* full = NewManaged("TreeShape");
    ScriptingField* items = ScriptingClassGetField(klass, "items");
    ScriptingField* floats = ScriptingClassGetField(klass, "floats");
    ScriptingField* item = ScriptingClassGetField(klass, "item");
    // The element size is that of a reference, because TreeItem is a class. The 1000 elements stay
    // null, so the tree must describe an element's fields without having an element to look at.
    ScriptingArray* itemArray = ScriptingArrayNew(ManagedTestClass("TreeItem"), sizeof(void*), 1000);
    ScriptingClass* floatArrayClass = ScriptingClassFromType(ScriptingFieldGetType(floats));
    // The float class is reached through the field's own array type: field type to array class,
    // then to its element type. Each element takes 4 bytes.
    ScriptingArray* floatArray = ScriptingArrayNew(ScriptingClassFromType(ScriptingClassGetElementType(floatArrayClass)), 4, 1000);
    ScriptingObjectStoreReference(full, reinterpret_cast<char*>(full) + ScriptingFieldGetOffset(items),
                                  reinterpret_cast<ScriptingObject*>(itemArray));
    ScriptingObjectStoreReference(full, reinterpret_cast<char*>(full) + ScriptingFieldGetOffset(floats),
                                  reinterpret_cast<ScriptingObject*>(floatArray));
    // Reads the reference held in the object at the field's offset, afresh on each call, so it can
    // be used before and after a tree is generated.
    auto nestedItem = [&](ScriptingObject* shape) {
        return *reinterpret_cast<ScriptingObject**>(reinterpret_cast<char*>(shape) + ScriptingFieldGetOffset(item));
    };
    // The field must start out null, or finding an object there later would prove nothing.
    ASSERT_EQ(nullptr, nestedItem(empty));

    TypeTree emptyTree;
    TypeTree fullTree;
    GenerateScriptTree(empty, emptyTree);
    GenerateScriptTree(full, fullTree);
    // Compares the trees node by node and then as dumped text, which also shows the difference if
    // there is one.
    EXPECT_TRUE(TypeTree::IsEqual(emptyTree.Root(), fullTree.Root()));
    EXPECT_EQ(emptyTree.Dump(), fullTree.Dump());
    // The null class-typed field now holds a new object, which stays.
    ScriptingObject* made = nestedItem(empty);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(ManagedTestClass("TreeItem"), ScriptingObjectGetClass(made));
    GenerateScriptTree(empty, emptyTree);
    // A second pass has to reuse the object made by the first; a new one each time would discard
    // what the field held.
    EXPECT_EQ(made, nestedItem(empty));
}

namespace
{
// Makes a script object in memory for a class of the test assembly. The caller destroys it when
// done, and the file fixture's teardown catches those left behind by a failed assertion.
MonoScript* MakeScript(const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    script->Init("", className, "TavixEngine.Tests", "TavixEngine.Tests.dll", false);
    return script;
}

// Copies the raw bytes at the field's offset. Nothing checks the type, so T must have the field's
// exact size and representation; for a string or other reference field, T is the pointer.
template<class T>
T FieldValue(ScriptingObject* instance, const char* name)
{
    ScriptingField* field = ScriptingClassGetField(ScriptingObjectGetClass(instance), name);
    T value{};
    std::memcpy(&value, reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field), sizeof(T));
    return value;
}

class ScriptFieldFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Records what exists before the test, so that teardown destroys only objects created
        // since.
        m_Before = LiveInstanceIDs();
        // The process ID keeps test processes that run side by side out of each other's files.
        m_Folder = testing::TempDir() + "scriptfieldlayouts" + std::to_string(getpid());
        std::filesystem::create_directories(m_Folder);
        CreatePersistentManager();
    }
    void TearDown() override
    {
        // Objects go first, while the persistent manager still exists.
        DestroyObjectsCreatedSince(m_Before);
        CleanupPersistentManager();
        // Passing an error code makes a failed removal return quietly instead of throwing out of
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    std::vector<InstanceID> m_Before;
    std::string m_Folder;
};
}

// A script object written by an older build (the stored tree holds that
// build's fields) loads into the script as it is now.
TEST_F(ScriptFieldFileTest, AScriptObjectStoredWithAnOlderLayoutLoads)
{
    // The older layout, generated from a behaviour of the older class.
    MonoScript* oldScript = MakeScript("OldRecord");
    MonoBehaviour* old = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Attaching the script creates the managed instance, and the tree generated below takes the
    // script fields from it.
    old->SetScript(oldScript->GetInstanceID(), nullptr);
    ASSERT_NE(nullptr, old->GetInstance());
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*old, tree, 0);
    // Confirms that the tree really holds the older field; otherwise the load below would not
    // exercise a changed layout.
    ASSERT_FALSE(Find(tree, "oldName").IsNull());

    MonoScript* newScript = MakeScript("NewRecord");
    SerializedFileWriter writer;
    // The type carries OldRecord's tree while the script stored at path ID 1 is NewRecord. This
    // mismatch is what the load has to reconcile.
    writer.AddType(kClassMonoBehaviour, &tree);
    writer.AddObject(1, *newScript);
    // The behaviour's own fields: no game object, enabled, m_Script = this
    // file's path ID 1, empty name; then OldRecord's.
    std::vector<uint8_t> bytes(32, 0);
    // The 32 bytes are the game object reference (0 to 11), the enabled flag padded to four bytes
    // (12 to 15), m_Script's file ID (16 to 19) and path ID (20 to 27), and the name's length (28
    // to 31). Setting byte 20 to 1 gives path ID 1 in little-endian order.
    bytes[12] = 1;
    bytes[20] = 1;
    auto append = [&](const void* value, size_t size) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    };
    // The values follow OldRecord's field order and types. The count is an integer here and the
    // position has two floats, where NewRecord has a float and three floats.
    const int32_t count = 5;
    const float position[2] = {1, 2};
    const int32_t oldName = 11;
    // The string is its length, 5, followed by its characters. The last one, "o", is appended
    // separately with three zero bytes, which fill the string out to a multiple of four.
    const char label[8] = {5, 0, 0, 0, 'h', 'e', 'l', 'l'};
    append(&count, 4);
    append(position, 8);
    append(&oldName, 4);
    append(label, 8);
    append("o\0\0\0", 4);
    writer.AddObject(2, kClassMonoBehaviour, int16_t(kClassMonoBehaviour), bytes.data(), bytes.size(),
                     writer.AddScriptReference(0, 1));
    // The in-memory originals are gone before the load, so what is checked below comes from the
    // file. The behaviour is destroyed before the script it uses.
    Object::DestroySingleObject(old);
    Object::DestroySingleObject(oldScript);
    Object::DestroySingleObject(newScript);
    const std::string path = m_Folder + "/records.assets";
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // Lets the manager open the file by its short name although it lies in the temporary folder.
    GetPersistentManager().SetPathRemap("records.assets", path);

    // The script first, then the behaviour on its own.
    ASSERT_NE(nullptr, InstanceIDToObject(GetPersistentManager().LookupInstanceID("records.assets", 1)));
    MonoBehaviour* loaded = dynamic_object_cast<MonoBehaviour>(
        InstanceIDToObject(GetPersistentManager().LookupInstanceID("records.assets", 2)));
    ASSERT_NE(nullptr, loaded);
    ScriptingObject* instance = loaded->GetInstance();
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(ManagedTestClass("NewRecord"), ScriptingObjectGetClass(instance));
    // The stored integer 5 arrives converted to a float; copying its bits would give a tiny number
    // instead.
    EXPECT_EQ(5.0f, FieldValue<float>(instance, "count"));
    // The value stored as oldName lands in newName, so the two names must be matched during the
    // read.
    EXPECT_EQ(11, FieldValue<int32_t>(instance, "newName"));
    // The file has no such field, so the instance keeps the value it had before the read.
    EXPECT_EQ(6, FieldValue<int32_t>(instance, "added"));
    // Only the first two components are stored; the third, 7, is what the instance already held.
    const float expected[3] = {1, 2, 7};
    float read[3];
    std::memcpy(read, reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(ScriptingClassGetField(
                                                                ScriptingObjectGetClass(instance), "position")),
                sizeof(read));
    EXPECT_EQ(0, std::memcmp(expected, read, sizeof(read)));
    ScriptingString* text = FieldValue<ScriptingString*>(instance, "label");
    EXPECT_EQ("hello", ScriptingStringToUTF8(text));
}

// A behaviour and its script in one file, the behaviour before or after the
// script (in the same batch of reads or a later one), loaded whole on the
// main thread or on a loading thread: the behaviour's data is read into an
// instance of its script's class, not left at the constructor's values.
TEST_F(ScriptFieldFileTest, ABehaviourStoredBeforeOrAfterItsScriptReadsItsFields)
{
    struct Case
    {
        const char* what;
        int64_t behaviourPath;
        int64_t scriptPath;
        bool loadingThread;
    };
    const Case cases[] = {
        {"behaviour first", 1, 2, false},
        {"script first", 2, 1, false},
        {"script in a later batch", 1, 30, false},
        {"behaviour first, loading thread", 1, 2, true},
        {"script first, loading thread", 2, 1, true},
        {"script in a later batch, loading thread", 1, 30, true},
    };
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so that the check for no messages at the end covers this
        // load alone.
        LogCapture log;
        // No type trees: the behaviour's bytes are read as they are.
        SerializedFileWriter writer(kSerializedFileVersionCurrent, false, false);
        MonoScript* script = MakeScript("NewRecord");
        writer.AddObject(c.scriptPath, *script);
        // Other scripts between them, so that a later batch holds the script.
        for (int64_t path = 3; path < 23; ++path)
            writer.AddObject(path, *script);
        Object::DestroySingleObject(script);
        writer.AddType(kClassMonoBehaviour, nullptr);
        // No game object, enabled, m_Script = this file's script, empty
        // name; then NewRecord's fields.
        std::vector<uint8_t> bytes(32, 0);
        bytes[12] = 1;
        // Only the low byte of the path ID is written, which is enough because the cases go no
        // higher than 30.
        bytes[20] = uint8_t(c.scriptPath);
        auto append = [&](const void* value, size_t size) {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        };
        // With no tree to match by, these values must follow NewRecord's current fields exactly in
        // order and size: 4 + 12 + 4 + 8 + 4 bytes, which makes 64 with the 32 before them. A
        // field added to the class needs its bytes here too.
        const float count = 3.5f;
        const float position[3] = {1, 2, 3};
        const int32_t newName = 11;
        // A length of 2, the two characters and two zero bytes of padding.
        const char label[8] = {2, 0, 0, 0, 'h', 'i', 0, 0};
        const int32_t added = 9;
        append(&count, 4);
        append(position, 12);
        append(&newName, 4);
        append(label, 8);
        append(&added, 4);
        writer.AddObject(c.behaviourPath, kClassMonoBehaviour, int16_t(kClassMonoBehaviour), bytes.data(),
                         bytes.size(), writer.AddScriptReference(0, c.scriptPath));
        // One manager serves all the cases, so each file gets a new name and cannot be confused
        // with one already loaded.
        const std::string name = "records" + std::to_string(++fileNumber) + ".assets";
        const std::string path = m_Folder + "/" + name;
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(name, path);

        if (c.loadingThread)
        {
            ScriptingDomain* domain = ScriptingGetDomain();
            std::thread loader([&] {
                ScriptingThread* attached = ScriptingThreadAttach(domain);
                std::vector<int64_t> locals;
                std::vector<InstanceID> ids;
                // This is an EXPECT because a failing ASSERT would return from the lambda at once
                // and skip the detach below.
                EXPECT_EQ(kLoadFileDone, manager.LoadFileCompletelyThreaded(name, locals, ids, -1, 0, nullptr));
                ScriptingThreadDetach(attached);
            });
            loader.join();
            // A threaded load leaves its objects pending. They are integrated here, on the main
            // thread and after the join, before the behaviour is looked up.
            manager.LoadAndIntegratePendingObjects();
        }
        else
            ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletely(name));

        MonoBehaviour* loaded = dynamic_object_cast<MonoBehaviour>(
            FindLiveObject(manager.LookupInstanceID(name, c.behaviourPath)));
        ASSERT_NE(nullptr, loaded);
        ScriptingObject* instance = loaded->GetInstance();
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(ManagedTestClass("NewRecord"), ScriptingObjectGetClass(instance));
        EXPECT_EQ(3.5f, FieldValue<float>(instance, "count"));
        EXPECT_EQ(11, FieldValue<int32_t>(instance, "newName"));
        EXPECT_EQ(9, FieldValue<int32_t>(instance, "added"));
        EXPECT_EQ("hi", ScriptingStringToUTF8(FieldValue<ScriptingString*>(instance, "label")));
        // The values alone are not enough: the load must also pass without logging anything.
        EXPECT_TRUE(log.Messages().empty()) << log.Text();
    }
}

namespace
{
// Counts which read each script object's fields take, forwarding to the
// real reads.
struct ReadCounts
{
    // The state is static because the seams hold plain function pointers, which cannot carry an
    // object. The counters are not atomic; the test reads them only after the loading thread has
    // been joined.
    static inline int binary = 0;
    static inline int versioned = 0;
    static inline void (*realBinary)(BinaryRead&, ScriptingObject*, MonoScriptCache&) = nullptr;
    static inline void (*realVersioned)(VersionedRead&, ScriptingObject*, MonoScriptCache&) = nullptr;
    static void Binary(BinaryRead& transfer, ScriptingObject* instance, MonoScriptCache& cache)
    {
        // Counts first and then calls the saved function, so the fields are still really read and
        // their values can be checked.
        ++binary;
        realBinary(transfer, instance, cache);
    }
    static void Versioned(VersionedRead& transfer, ScriptingObject* instance, MonoScriptCache& cache)
    {
        ++versioned;
        realVersioned(transfer, instance, cache);
    }
};

class ScriptLayoutLoadTest : public ScriptFieldFileTest
{
protected:
    void SetUp() override
    {
        ScriptFieldFileTest::SetUp();
        ScriptFieldTransferSeams& seams = Seam<ScriptFieldTransferSeams>();
        // The originals must be saved before the replacements go in; otherwise the counting
        // functions would forward to themselves.
        m_Saved = seams;
        ReadCounts::binary = ReadCounts::versioned = 0;
        ReadCounts::realBinary = seams.binaryRead;
        ReadCounts::realVersioned = seams.versionedRead;
        seams.binaryRead = &ReadCounts::Binary;
        seams.versionedRead = &ReadCounts::Versioned;
    }
    void TearDown() override
    {
        // The real reads are put back before the base teardown destroys objects and the manager,
        // so later tests never see the counters.
        Seam<ScriptFieldTransferSeams>() = m_Saved;
        ScriptFieldFileTest::TearDown();
    }

    ScriptFieldTransferSeams m_Saved{};
};

// The behaviour's own fields (no game object, enabled, m_Script = this
// file's path, empty name), then NewRecord's.
std::vector<uint8_t> NewRecordBytes(int64_t scriptPath, float count)
{
    std::vector<uint8_t> bytes(32, 0);
    bytes[12] = 1;
    bytes[20] = uint8_t(scriptPath);
    auto append = [&](const void* value, size_t size) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    };
    const float position[3] = {1, 2, 3};
    const int32_t newName = 11;
    const char label[8] = {2, 0, 0, 0, 'h', 'i', 0, 0};
    const int32_t added = 9;
    // The order of these calls is the layout: count, position, newName, label, added. It has to
    // stay in step with NewRecord's fields.
    append(&count, 4);
    append(position, 12);
    append(&newName, 4);
    append(label, 8);
    append(&added, 4);
    return bytes;
}

// The type tree a behaviour of the class stores.
void BehaviourTree(const char* className, TypeTree& tree)
{
    MonoScript* script = MakeScript(className);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    ASSERT_NE(nullptr, behaviour->GetInstance());
    GenerateTypeTree(*behaviour, tree, 0);
    Object::DestroySingleObject(behaviour);
    Object::DestroySingleObject(script);
}
}

// A script object whose stored layout is its class's takes the binary read,
// whether its type is a script type or the behaviour's class, and whether its
// script was in memory when it was made or is read in the same batch; one
// stored with another layout takes the versioned read. Values arrive either
// way.
TEST_F(ScriptLayoutLoadTest, AScriptObjectReadsBinaryWhenItsStoredLayoutIsItsClasss)
{
    TypeTree current(kMemTypeTree);
    TypeTree older(kMemTypeTree);
    BehaviourTree("NewRecord", current);
    BehaviourTree("OldRecord", older);
    // If the two layouts were equal, the cases that expect the versioned read would have nothing
    // to detect.
    ASSERT_FALSE(TypeTree::IsEqual(current.Root(), older.Root()));
    struct Case
    {
        const char* what;
        // -1 stores the objects under a script type, while the behaviour's class ID stores them
        // under the general class. Both must lead to the same choice of read.
        int32_t typeID;
        const TypeTree* stored;
        int64_t scriptPath;
        bool loadingThread;
        // Each file holds three behaviours, so a case expects 3 and 0 or 0 and 3. A mixed result
        // means that objects of one type were treated differently.
        int binary;
        int versioned;
    };
    const Case cases[] = {
        {"script type, script first", -1, &current, 1, false, 3, 0},
        {"behaviour's class type, script first", kClassMonoBehaviour, &current, 1, false, 3, 0},
        {"script type, behaviours first", -1, &current, 30, false, 3, 0},
        {"script type, loading thread", -1, &current, 1, true, 3, 0},
        {"script type, another layout", -1, &older, 1, false, 0, 3},
        {"behaviour's class type, another layout", kClassMonoBehaviour, &older, 1, false, 0, 3},
    };
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case from zero, so that reads from earlier loads are not counted again.
        ReadCounts::binary = ReadCounts::versioned = 0;
        SerializedFileWriter writer(kSerializedFileVersionCurrent, false, true);
        // The script is NewRecord in each case. Only the stored tree varies, and that alone
        // decides which read is expected.
        MonoScript* script = MakeScript("NewRecord");
        writer.AddObject(c.scriptPath, *script);
        Object::DestroySingleObject(script);
        writer.AddType(c.typeID, c.stored);
        const int16_t scriptIndex = writer.AddScriptReference(0, c.scriptPath);
        // Path IDs 2 to 4 lie between the script's possible places, 1 and 30, so one loop serves
        // both the script-first and the behaviours-first cases.
        for (int64_t path = 2; path < 5; ++path)
        {
            // The path ID doubles as the count, so the objects hold 2, 3 and 4 and a mix-up
            // between them would show.
            const std::vector<uint8_t> bytes = NewRecordBytes(c.scriptPath, float(path));
            writer.AddObject(path, c.typeID, int16_t(kClassMonoBehaviour), bytes.data(), bytes.size(), scriptIndex);
        }
        const std::string name = "layouts" + std::to_string(++fileNumber) + ".assets";
        const std::string path = m_Folder + "/" + name;
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(name, path);
        if (c.loadingThread)
        {
            ScriptingDomain* domain = ScriptingGetDomain();
            std::thread loader([&] {
                ScriptingThread* attached = ScriptingThreadAttach(domain);
                std::vector<int64_t> locals;
                std::vector<InstanceID> ids;
                EXPECT_EQ(kLoadFileDone, manager.LoadFileCompletelyThreaded(name, locals, ids, -1, 0, nullptr));
                ScriptingThreadDetach(attached);
            });
            loader.join();
            // Runs before the counters are read, so a read made while integrating is counted along
            // with those made on the loading thread.
            manager.LoadAndIntegratePendingObjects();
        }
        else
            ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletely(name));

        EXPECT_EQ(c.binary, ReadCounts::binary);
        EXPECT_EQ(c.versioned, ReadCounts::versioned);
        for (int64_t local = 2; local < 5; ++local)
        {
            MonoBehaviour* loaded =
                dynamic_object_cast<MonoBehaviour>(FindLiveObject(manager.LookupInstanceID(name, local)));
            ASSERT_NE(nullptr, loaded);
            ScriptingObject* instance = loaded->GetInstance();
            ASSERT_NE(nullptr, instance);
            // Under the older layout the bytes mean other fields: only the
            // read taken is checked there.
            if (c.stored == &current)
            {
                // Expects the object's own path ID back, which shows that each behaviour received
                // its own bytes.
                EXPECT_EQ(float(local), FieldValue<float>(instance, "count"));
                EXPECT_EQ(11, FieldValue<int32_t>(instance, "newName"));
                EXPECT_EQ(9, FieldValue<int32_t>(instance, "added"));
            }
        }
    }
}

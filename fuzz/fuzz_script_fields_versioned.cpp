// Script fields read by a fuzzed stored tree from fuzzed bytes: the
// versioned read's cached command list (every field kind, enumerations,
// nested classes and structs, arrays and lists of each, callbacks, former
// names) runs against the field-zoo fixture or the counts holder.
//
// Input: one mode byte, then
// - mode bit 0 set: a 16-bit length and the stored tree in its flat form;
// - clear: the fixture's own generated tree, changed by a count byte and
//   that many 7-byte edits {node (16-bit), what, value (32-bit)}, so that
//   the fuzzer starts from trees close to real ones;
// then the object's bytes. Bit 1 reads them in the other byte order, bit 2
// with the loading-thread flag, bit 3 picks the counts holder.
//
// The engine and the fixture start once (fuzz/ScriptFieldFuzzSupport.h).

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldTypeTree.h"
#include "Runtime/Mono/ScriptFieldVersionedRead.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
struct Fixture
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
    TypeTree* tree;
};
Fixture s_Fixtures[2];
TypeTree s_Trees[2];
bool s_Started = false;

// Names and type names an edit may give a node: the fixtures' own and the
// forms' (so that renamed, retyped and converted fields are reached).
const char* const kTexts[] = {
    "flag", "big", "u8", "i32", "f", "d", "text", "v3", "m", "bounds", "c32", "small", "point", "node", "go",
    "ints", "intList", "bools", "names", "points", "nodes", "gos", "curve", "gradient", "offset", "offsets", "kept",
    "after", "value", "label", "a", "b", "x", "y", "z", "Array", "size", "data", "m_Curve", "m_Left", "key0",
    "m_FileID", "m_PathID", "int", "unsigned int", "float", "double", "bool", "UInt8", "SInt8", "UInt16", "SInt16",
    "SInt64", "UInt64", "char", "string", "vector", "Vector3f", "Vector2f", "ColorRGBA", "Matrix4x4f", "AABB",
    "PPtr<$>", "PPtr<$GameObject>", "Generic Mono", "ZooNode", "ZooPoint", "AnimationCurve", "GradientNEW",
    "RectOffset", "Keyframe", "mask", "BitField", "m_Bits", "",
};

void GenerateTree(ScriptingClass* klass, MonoScriptCache* cache, TypeTree& tree)
{
    ScriptingObject* sample = ScriptingObjectNew(klass);
    const ScriptingGCHandle handle = ScriptingGCHandleNew(sample);
    ScriptingInvokeDefaultConstructor(sample);
    tree.Reset();
    TypeTreeGenerate transfer(tree, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, sample, klass, cache);
    transfer.EndField();
    ScriptingGCHandleFree(handle);
}

void Start(int argc, char** argv)
{
    if (s_Started)
        return;
    s_Started = true;
    const FieldZooFuzzClass* classes = StartFieldZooFuzzing(argc, argv);
    for (int i = 0; i < 2; ++i)
    {
        Fixture& fixture = s_Fixtures[i];
        fixture = {classes[i].klass, classes[i].cache, &s_Trees[i]};
        GenerateTree(fixture.klass, fixture.cache, *fixture.tree);
    }
}

// One edit of a copy of the generated tree; the tree is checked afterwards.
void ApplyEdit(TypeTree& tree, const uint8_t* edit)
{
    TypeTree::Nodes& nodes = tree.GetNodes();
    const size_t index = (size_t(edit[0]) | (size_t(edit[1]) << 8)) % nodes.size();
    uint32_t value;
    std::memcpy(&value, edit + 3, 4);
    TypeTreeNode& node = nodes[index];
    const char* text = kTexts[value % (sizeof(kTexts) / sizeof(kTexts[0]))];
    switch (edit[2] % 7)
    {
        case 0: node.m_NameStrOffset = tree.GetStringOffset(text); break;
        case 1: node.m_TypeStrOffset = tree.GetStringOffset(text); break;
        case 2: node.m_ByteSize = int32_t(value); break;
        case 3: node.m_MetaFlag ^= value; break;
        case 4: node.m_IsArray = uint8_t(value & 1); break;
        case 5: node.m_Version = uint16_t(value); break;
        default:
            // Drop the node and everything below it.
            size_t end = index + 1;
            while (end < nodes.size() && nodes[end].m_Level > node.m_Level)
                ++end;
            if (index > 0)
                nodes.erase(nodes.begin() + std::ptrdiff_t(index), nodes.begin() + std::ptrdiff_t(end));
            break;
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start(0, nullptr);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const Fixture& fixture = s_Fixtures[(mode >> 3) & 1];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    TypeTree tree;
    if ((mode & 1) != 0)
    {
        if (end - cursor < 2)
            return 0;
        const size_t treeSize = std::min(size_t(cursor[0]) | (size_t(cursor[1]) << 8), size_t(end - cursor - 2));
        cursor += 2;
        const uint8_t* treeCursor = cursor;
        if (!TypeTree::Read(tree, treeCursor, cursor + treeSize, 17, false))
            return 0;
        cursor += treeSize;
    }
    else
    {
        tree = *fixture.tree;
        const size_t edits = cursor < end ? *cursor++ : 0;
        for (size_t i = 0; i < edits && end - cursor >= 7; ++i, cursor += 7)
            ApplyEdit(tree, cursor);
        // A stored tree only reaches the reader after its checks.
        if (!tree.Validate())
            return 0;
    }

    std::vector<uint8_t> bytes(cursor, end);
    uint8_t* blocks[1] = {bytes.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size() > 0 ? bytes.size() : 1);
    uint32_t flags = (mode & 2) != 0 ? uint32_t(kSwapEndianess) : 0u;
    if ((mode & 4) != 0)
        flags |= kThreadedSerialization;

    ScriptingObject* instance = ScriptingObjectNew(fixture.klass);
    const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
    ScriptingInvokeDefaultConstructor(instance);
    VersionedRead read;
    read.InitRead(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc).InitRead(source, 0, bytes.size());
    if (read.BeginField("Base", "MonoBehaviour", nullptr, false) != VersionedRead::kNotFound)
    {
        TransferScriptFields(read, instance, fixture.klass, fixture.cache);
        read.EndField();
    }
    read.GetCachedReader().End();
    ScriptingGCHandleFree(handle);
    ClearFieldZooCalls();
    return 0;
}

// The script-field write, swapped-read and remap tests' native side
// (internal calls of TavixEngine.Tests.ScriptFieldTransferProbe), and the
// cases seen from the engine's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldRemap.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct ScriptFieldTransferScriptCache
{
    explicit ScriptFieldTransferScriptCache(ScriptingObject* target) : cache(MonoScriptCache::Create(ScriptingObjectGetClass(target), 0)) {}
    ~ScriptFieldTransferScriptCache() { cache->Release(); }
    MonoScriptCache* cache;
};

std::vector<uint8_t> BytesOf(ScriptingArray* bytes)
{
    const int32_t length = bytes != nullptr ? ScriptingArrayLength(bytes) : 0;
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (length > 0)
        std::memcpy(data.data(), ScriptingArrayElementAddress(bytes, 0, 1), data.size());
    return data;
}

// Writes the target's fields; copies what fits into output and returns the
// length written. The class's lists are published first, so the write takes
// the path of every object after its class's first (a class whose list is
// one block copy is then written without running the list).
int32_t Write(ScriptingObject* target, ScriptingArray* output, bool fileForm)
{
    ScriptFieldTransferScriptCache script(target);
    GetScriptFieldCommandList(script.cache, {kScriptFieldBinaryWrite, 0});
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWrite write(fileForm ? uint32_t(kReadWriteFromSerializedFile) : 0u, writer);
    TransferScriptFields(write, target, ScriptingObjectGetClass(target), script.cache);
    write.CompleteWriting();
    const std::vector<uint8_t> bytes = CollectBlocks(writer);
    const size_t copied = std::min(bytes.size(), size_t(ScriptingArrayLength(output)));
    if (copied > 0)
        std::memcpy(ScriptingArrayElementAddress(output, 0, 1), bytes.data(), copied);
    return int32_t(bytes.size());
}

// Reads the target's fields from bytes in this machine's byte order, its
// class's lists published first as in Write; the bytes consumed.
int32_t TransferProbeRead(ScriptingObject* target, ScriptingArray* bytes)
{
    ScriptFieldTransferScriptCache script(target);
    GetScriptFieldCommandList(script.cache, {kScriptFieldBinaryRead, 0});
    const std::vector<uint8_t> data = BytesOf(bytes);
    VectorCacheReader source(data, 64);
    BinaryRead read(0, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, data.size());
    TransferScriptFields(read, target, ScriptingObjectGetClass(target), script.cache);
    const int32_t consumed = int32_t(read.GetCachedReader().GetPosition());
    read.GetCachedReader().End();
    return consumed;
}

// Reads the target's fields from bytes in the other byte order; the bytes
// consumed.
int32_t ReadSwapped(ScriptingObject* target, ScriptingArray* bytes)
{
    const std::vector<uint8_t> data = BytesOf(bytes);
    VectorCacheReader source(data, 64);
    BinaryReadSwapped read(0, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, data.size());
    TransferScriptFields(read, target, ScriptingObjectGetClass(target));
    const int32_t consumed = int32_t(read.GetCachedReader().GetPosition());
    read.GetCachedReader().End();
    return consumed;
}

// Answers from {from, to} pairs (others unchanged) and records each call
// as {instance ID, meta flags}.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    explicit RecordingFunctor(std::vector<int32_t> map) : m_Map(std::move(map)) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        seen.push_back(int32_t(metaFlags));
        for (size_t i = 0; i + 1 < m_Map.size(); i += 2)
        {
            if (m_Map[i] == instanceID)
                return m_Map[i + 1];
        }
        return instanceID;
    }
    std::vector<int32_t> seen;

private:
    std::vector<int32_t> m_Map;
};

// Remaps the target's references; fills seen with {ID, flags} pairs and
// returns the number of functor calls.
int32_t Remap(ScriptingObject* target, ScriptingArray* map, ScriptingArray* seen, bool writeBack)
{
    std::vector<int32_t> pairs(size_t(ScriptingArrayLength(map)));
    if (!pairs.empty())
        std::memcpy(pairs.data(), ScriptingArrayElementAddress(map, 0, 4), pairs.size() * 4);
    ScriptFieldTransferScriptCache script(target);
    RecordingFunctor functor(std::move(pairs));
    ReferenceRemap remap(functor, writeBack);
    TransferScriptFields(remap, target, ScriptingObjectGetClass(target), script.cache);
    const size_t copied = std::min(functor.seen.size(), size_t(ScriptingArrayLength(seen)));
    if (copied > 0)
        std::memcpy(ScriptingArrayElementAddress(seen, 0, 4), functor.seen.data(), copied * 4);
    return int32_t(functor.seen.size() / 2);
}

ScriptingObject* NewTextAsset()
{
    return GetOrCreateScriptingWrapper(
        Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

int32_t CollectUnusedAssets()
{
    return UnloadUnusedAssets(false);
}

// The pass a single scene load queues behind the load: the script heap counts.
int32_t CollectUnusedAssetsAsAfterALoad()
{
    return UnloadUnusedAssets(true);
}

// The game object, its components and its descendants as a prefab loaded
// from a file: assets of the collection, not scene objects.
void MarkLoadedFromAFile(GameObject& go)
{
    go.SetIsPersistent(true);
    for (const auto& pair : go.GetComponentContainer())
        pair.second->SetIsPersistent(true);
    for (Transform* child : go.GetTransform().GetChildren())
        MarkLoadedFromAFile(child->GetGameObject());
}

void MarkPrefabLoaded(ScriptingObject* go)
{
    if (GameObject* native = dynamic_object_cast<GameObject>(ScriptingObjectGetCachedPtr(go)))
        MarkLoadedFromAFile(*native);
}

void SetBlockCopies(bool enabled)
{
    SetScriptFieldBlockCopies(enabled);
}

int32_t BlockCopyCount(ScriptingObject* target)
{
    ScriptFieldCommandList list;
    BuildScriptFieldCommands(GetScriptFieldBinaryReadKind(), ScriptingObjectGetClass(target), 0, list);
    return int32_t(std::count_if(list.commands.begin(), list.commands.end(),
                                 [](const ScriptFieldCommand& command) { return command.data.blockCommands > 0; }));
}
}

void RegisterScriptFieldTransferTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::Write", reinterpret_cast<const void*>(&Write));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::Read", reinterpret_cast<const void*>(&TransferProbeRead));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::ReadSwapped",
                             reinterpret_cast<const void*>(&ReadSwapped));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::Remap", reinterpret_cast<const void*>(&Remap));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::NewTextAsset",
                             reinterpret_cast<const void*>(&NewTextAsset));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::CollectUnusedAssets",
                             reinterpret_cast<const void*>(&CollectUnusedAssets));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::CollectUnusedAssetsAsAfterALoad",
                             reinterpret_cast<const void*>(&CollectUnusedAssetsAsAfterALoad));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::MarkPrefabLoaded",
                             reinterpret_cast<const void*>(&MarkPrefabLoaded));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::SetBlockCopies",
                             reinterpret_cast<const void*>(&SetBlockCopies));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldTransferProbe::BlockCopyCount",
                             reinterpret_cast<const void*>(&BlockCopyCount));
}

TEST(ScriptFieldSwappedRead, ListIsBuiltAtEveryReadWithItsDepthMessage)
{
    LogCapture log;
    ScriptingClass* klass = ManagedTestClass("CycleA");
    ScriptingObject* instance = ScriptingObjectNew(klass);
    const std::vector<uint8_t> zeros(256, 0);
    for (int i = 0; i < 2; ++i)
    {
        VectorCacheReader source(zeros, 64);
        BinaryReadSwapped read(0, kMemTempAlloc);
        read.GetCachedReader().InitRead(source, 0, zeros.size());
        TransferScriptFields(read, instance, klass);
        read.GetCachedReader().End();
    }
    EXPECT_EQ(2, LogCapture::Count("Serialization depth limit exceeded at 'TavixEngine.Tests::Cycle"));
}

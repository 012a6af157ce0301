// The script-field read tests: the C# fixtures' native reader (internal
// calls of TavixEngine.Tests.ScriptFieldProbe) and the command-list cases
// seen from the engine's side (depth limit, filter, publication race).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs the function on a new thread attached to the runtime.
template<class Function>
void OnAttachedThread(Function function)
{
    // The domain is fetched on the calling thread, because the new thread has to be given one
    // before it can attach.
    ScriptingDomain* domain = ScriptingGetDomain();
    std::thread thread([&] {
        // The function runs strictly between attach and detach, both made on the new thread
        // itself, so any script objects it touches are used only while that thread is known to the
        // runtime.
        ScriptingThread* attached = ScriptingThreadAttach(domain);
        function();
        ScriptingThreadDetach(attached);
    });
    // Joining makes the call synchronous. The lambda captures the function and the domain by
    // reference, and callers pass lambdas that capture their own locals, so returning earlier
    // would leave the thread using dead stack variables.
    thread.join();
}

// Fills the target's fields from the bytes and returns how many bytes the transfer consumed, so a
// fixture can compare that with the length it passed.
int32_t Read(ScriptingObject* target, ScriptingArray* bytes, bool loadingThread)
{
    // The bytes are copied out of the script array first, so the reader works on native memory
    // alone. An empty array skips the copy because it has no element 0 to take the address of.
    const int32_t length = ScriptingArrayLength(bytes);
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (length > 0)
        std::memcpy(data.data(), ScriptingArrayElementAddress(bytes, 0, 1), data.size());
    ScriptingClass* klass = ScriptingObjectGetClass(target);
    MonoScriptCache* cache = MonoScriptCache::Create(klass, 0);
    // Small blocks: values cross block ends.
    VectorCacheReader source(data, 64);
    // Set inside run, possibly on the other thread; the join in OnAttachedThread orders that write
    // before the return below.
    int32_t consumed = 0;
    auto run = [&] {
        // The threaded flag and the actual thread go together: with loadingThread the flag is set
        // and run executes on a separate attached thread, otherwise the flags are 0 and it runs on
        // the caller.
        BinaryRead read(loadingThread ? uint32_t(kThreadedSerialization) : 0u, kMemTempAlloc);
        read.GetCachedReader().InitRead(source, 0, data.size());
        TransferScriptFields(read, target, klass, cache);
        // The position is taken before End closes the read.
        consumed = int32_t(read.GetCachedReader().GetPosition());
        read.GetCachedReader().End();
    };
    if (loadingThread)
        OnAttachedThread(run);
    else
        run();
    cache->Release();
    return consumed;
}

// Returns the instance ID of the game object's transform, or 0 when the wrapper's native object is
// not a GameObject.
int32_t TransformIDOf(ScriptingObject* wrapper)
{
    GameObject* go = dynamic_object_cast<GameObject>(ScriptingObjectGetCachedPtr(wrapper));
    return go != nullptr ? go->GetTransform().GetInstanceID() : 0;
}

// Returns -1 when the wrapper has no native curve, which keeps that case apart from a curve with 0
// keys.
int32_t CurveKeyCount(ScriptingObject* curve)
{
    const AnimationCurve* native = static_cast<const AnimationCurve*>(ScriptingObjectGetNativeHandle(curve));
    return native != nullptr ? native->GetKeyCount() : -1;
}

// Uses -1 for a missing native gradient, as CurveKeyCount does.
int32_t GradientColorKeyCount(ScriptingObject* gradient)
{
    const GradientNEW* native = static_cast<const GradientNEW*>(ScriptingObjectGetNativeHandle(gradient));
    return native != nullptr ? native->GetNumColorKeys() : -1;
}

// Releases the cache at scope end, also when a failed ASSERT returns from the test early. It owns
// a single reference, so a copy would release it twice.
struct CacheHolder
{
    explicit CacheHolder(const char* className) : cache(MonoScriptCache::Create(ManagedTestClass(className), 0)) {}
    ~CacheHolder() { cache->Release(); }
    MonoScriptCache* cache;
};

// Names come in command order with repeats kept. Commands without a field name are skipped, since
// a string cannot be built from null.
std::vector<std::string> FieldNames(const ScriptFieldCommandList& list)
{
    std::vector<std::string> names;
    for (const ScriptFieldCommand& command : list.commands)
    {
        if (command.data.fieldName != nullptr)
            names.push_back(command.data.fieldName);
    }
    return names;
}
}

// The cast to a plain pointer drops the signature, so a changed parameter list here must be
// matched by hand in the C# declaration.
void RegisterScriptFieldTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldProbe::Read", reinterpret_cast<const void*>(&Read));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldProbe::CurveKeyCount",
                             reinterpret_cast<const void*>(&CurveKeyCount));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldProbe::GradientColorKeyCount",
                             reinterpret_cast<const void*>(&GradientColorKeyCount));
    ScriptingAddInternalCall("TavixEngine.Tests.ScriptFieldProbe::TransformIDOf",
                             reinterpret_cast<const void*>(&TransformIDOf));
}

TEST(ScriptFieldCommands, FilterKeepsSerializableFieldsAndLogsUnsupportedEnums)
{
    // Capture starts before the lookup because the messages are logged while the lists are built.
    LogCapture log;
    CacheHolder zoo("FieldZoo");
    const ScriptFieldCommandList* list = GetScriptFieldCommandList(zoo.cache, {kScriptFieldBinaryRead, 0});
    ASSERT_NE(nullptr, list);
    const std::vector<std::string> names = FieldNames(*list);
    auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_TRUE(has("flag") && has("kept") && has("nodes") && has("label"));
    for (const char* left : {"hidden", "notSerialized", "shared", "fixedValue", "callback", "notRead"})
        EXPECT_FALSE(has(left)) << left;
    // Once per list built for the class (one per cached transfer kind).
    EXPECT_EQ(zoo.cache->GetFieldCommandCacheSlot().load()->count,
              LogCapture::Count("Unsupported enum type 'TavixEngine.Tests.LongEnum' used for field 'notRead' in "
                                "class 'FieldZoo'"));
    // Callbacks open and close the class's list.
    EXPECT_EQ(1, list->commands[0].data.before);
    EXPECT_EQ(1, list->commands[list->commands.size() - 1].data.after);
}

TEST(ScriptFieldCommands, CompositionCycleStopsAtDepthEightWithOneMessage)
{
    LogCapture log;
    CacheHolder cycle("CycleA");
    const ScriptFieldCommandList* list = GetScriptFieldCommandList(cycle.cache, {kScriptFieldBinaryRead, 0});
    ASSERT_NE(nullptr, list);
    // The text stops after "Cycle", so the message counts whichever class of the cycle it names.
    EXPECT_EQ(1, LogCapture::Count("Serialization depth limit exceeded at 'TavixEngine.Tests::Cycle"));
    // A and B alternate down to depth 7; struct fields are kept at any depth.
    int32_t points = 0;
    for (const ScriptFieldCommand& command : list->commands)
        points += command.data.fieldName != nullptr && std::strcmp(command.data.fieldName, "point") == 0;
    EXPECT_EQ(5, points);
    // A second lookup uses the published lists: no new message.
    GetScriptFieldCommandList(cycle.cache, {kScriptFieldBinaryRead, 0});
    // The capture still holds the first lookup's message, so a count of 1 means the second added
    // none.
    EXPECT_EQ(1, LogCapture::Count("Serialization depth limit exceeded"));
}

// Every transfer finds its kind's list in the script cache's own slot once
// the class's lists are published: each cached key's list, nothing for a key
// the cache has no list of (the swapped read, remap without references-only).
TEST(ScriptFieldCommands, PublishedListsSitInTheirKindsSlots)
{
    CacheHolder zoo("FieldZoo");
    // This getter only finds published lists and builds nothing, hence null before the first
    // lookup.
    EXPECT_EQ(nullptr, zoo.cache->GetFieldCommandList(kScriptFieldBinaryWrite, 0));
    // Asking for one kind publishes the lists of the other cached kinds too, which the loop below
    // walks.
    const ScriptFieldCommandList* write = GetScriptFieldCommandList(zoo.cache, {kScriptFieldBinaryWrite, 0});
    ASSERT_NE(nullptr, write);
    const ScriptFieldCommandCache* cache = zoo.cache->GetFieldCommandCacheSlot().load();
    ASSERT_NE(nullptr, cache);
    for (int32_t i = 0; i < cache->count; ++i)
    {
        const ScriptFieldCommandKey key = cache->entries[i].key;
        // Addresses are compared, not contents: both ways of looking up must return the cache's
        // own entry.
        EXPECT_EQ(&cache->entries[i].list, zoo.cache->GetFieldCommandList(key.kind, key.referencesOnly))
            << int(key.kind) << "/" << int(key.referencesOnly);
        EXPECT_EQ(&cache->entries[i].list, GetScriptFieldCommandList(zoo.cache, key));
    }
    EXPECT_EQ(nullptr, zoo.cache->GetFieldCommandList(kScriptFieldBinaryReadSwapped, 0));
    EXPECT_EQ(nullptr, zoo.cache->GetFieldCommandList(kScriptFieldReferenceRemap, 0));
    // For a key without a cached list, the building lookup also returns null.
    EXPECT_EQ(nullptr, GetScriptFieldCommandList(zoo.cache, {kScriptFieldReferenceRemap, 0}));
}

TEST(ScriptFieldCommands, TwoThreadsPublishOneCache)
{
    // Each round takes a new holder so that the two threads again race to publish; repeating gives
    // the race more chances to show.
    for (int round = 0; round < 10; ++round)
    {
        CacheHolder zoo("FieldZoo");
        ScriptingDomain* domain = ScriptingGetDomain();
        std::atomic<int> ready{0};
        // Each thread writes only its own element and the test reads them after both joins, so no
        // lock is needed.
        const ScriptFieldCommandList* seen[2] = {};
        auto lookup = [&](int index) {
            ScriptingThread* attached = ScriptingThreadAttach(domain);
            // Counted after attaching, so that the spin releases both threads close together and
            // attach time does not separate their lookups.
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            seen[index] = GetScriptFieldCommandList(zoo.cache, {kScriptFieldBinaryRead, 0});
            ScriptingThreadDetach(attached);
        };
        std::thread first(lookup, 0);
        std::thread second(lookup, 1);
        first.join();
        second.join();
        ASSERT_NE(nullptr, seen[0]);
        EXPECT_EQ(seen[0], seen[1]);
        // Both threads must hold the published entry; a pointer into a list that lost the race
        // would fail here.
        EXPECT_EQ(&zoo.cache->GetFieldCommandCacheSlot().load()->entries[0].list, seen[0]);
    }
}

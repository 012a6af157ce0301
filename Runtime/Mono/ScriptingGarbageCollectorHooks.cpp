/*
 * Supplies the asset collector with its table of script callbacks. Begin creates a Walk and
 * returns it as the opaque state that the other walk callbacks cast back. Roots go into the
 * liveness walk, which hands the wrappers it reaches to ReportWrappers, and that passes their
 * instance IDs on to the collector. End comes last, since it frees the state.
 */
#include "Runtime/Mono/ScriptingGarbageCollectorHooks.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingLiveness.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// The largest batch handed to the collector at once.
const int32_t kMaxBatch = 1024;

struct Walk
{
    GarbageCollectorReportFunction report;
    void* userData;
    ScriptingLivenessState* liveness;
    std::vector<InstanceID, StlAllocator<InstanceID, kMemGarbageCollector>> instanceIDs;
};

void ReportWrappers(ScriptingObject** wrappers, int32_t count, void* userData)
{
    Walk& walk = *static_cast<Walk*>(userData);
    // Clearing keeps the reserved capacity, so batches within the reserved size do not allocate.
    walk.instanceIDs.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        // Wrappers without an instance ID are left out, and a batch with none left is not
        // reported.
        const InstanceID instanceID = ScriptingObjectGetInstanceID(wrappers[i]);
        if (instanceID != kInstanceIDNone)
            walk.instanceIDs.push_back(instanceID);
    }
    if (!walk.instanceIDs.empty())
        walk.report(walk.instanceIDs.data(), int32_t(walk.instanceIDs.size()), walk.userData);
}

void* Begin(int32_t capacity, GarbageCollectorReportFunction report, void* userData)
{
    ScriptingClass* engineObject = FindScriptingClass("TavixEngine.dll", "TavixEngine", "Object");
    // Null means no walk was started; the callbacks that take a state dereference it, so they must
    // not be given this null.
    if (engineObject == nullptr || report == nullptr)
        return nullptr;
    Walk* walk = TAVIX_NEW(Walk, kMemGarbageCollector)();
    walk->report = report;
    walk->userData = userData;
    // A capacity of 0 becomes 1, and 5000 becomes 1024.
    const int32_t batch = std::clamp(capacity, 1, kMaxBatch);
    walk->instanceIDs.reserve(size_t(batch));
    // The Walk is passed along as user data, which is how ReportWrappers finds its report function
    // and buffer.
    walk->liveness = ScriptingLivenessBegin(engineObject, batch, &ReportWrappers, walk, nullptr, nullptr);
    return walk;
}

void FromStatics(void* state) { ScriptingLivenessFromStatics(static_cast<Walk*>(state)->liveness); }

// The fields of a script behaviour's managed instance (its coroutines come
// with the coroutine machinery).
void FromBehaviour(Object& object, void* state)
{
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
        ScriptingLivenessFromRoot(behaviour->GetInstance(), static_cast<Walk*>(state)->liveness);
}

InstanceID BehaviourScript(Object& object)
{
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    return behaviour != nullptr ? behaviour->GetScriptReference() : kInstanceIDNone;
}

void Flush(void* state) { ScriptingLivenessFlush(static_cast<Walk*>(state)->liveness); }

void End(void* state)
{
    Walk* walk = static_cast<Walk*>(state);
    // The liveness state goes first, while the Walk it was given still exists.
    ScriptingLivenessEnd(walk->liveness);
    TAVIX_DELETE(walk, kMemGarbageCollector);
}

// OnDisable of the script objects that were enabled without managers.
void BeforeDeletion(Object& object)
{
    if (MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object))
        behaviour->WillUnloadScriptObject();
}

// Filled by position, so the order must follow the struct's members. Several entries share one
// signature, and swapping those would still compile.
const GarbageCollectorScriptingHooks kHooks = {&Begin,           &FromStatics,     &FromBehaviour, &End,
                                               &BehaviourScript, &BeforeDeletion, &Flush};
}

const GarbageCollectorScriptingHooks& GetScriptingGarbageCollectorHooks() { return kHooks; }

/*
 * Runs a mark-and-sweep collection whose phases share one GarbageCollectorState. ListObjects
 * copies the live objects into an entry table, FindRoots prunes it and stacks the roots, and
 * CreateObjectMapping indexes the entries not yet reached by instance ID. MarkObjects then drives
 * the walker, whose references come back through MarkInstanceIDReachable, which flags an entry and
 * queues it for its own walk. DeleteObjects takes what is still unflagged. The order is fixed: the
 * root stack and the map hold entry indices, so the table must not be reordered once FindRoots is
 * done.
 */
#include "Runtime/GarbageCollector/GarbageCollector.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/MachTime.h"

namespace
{
// Transfer flags of the walk's reference-remap transfer.
const uint32_t kGarbageCollectorTransferFlags = 0x2002000;
// Hide flag: the object is never unloaded.
const int32_t kHideFlagDontUnloadUnusedAsset = 32;

// Takes two nanosecond readings: 2,500,000 ns apart gives 0.0025 s, then 2.5 ms. The seconds pass
// through a float, so the result carries about seven significant digits.
double ElapsedMilliseconds(uint64_t begin, uint64_t end)
{
    const float seconds = float(double(end - begin) * 1e-9);
    return double(seconds * 1000.0f);
}

int32_t LiveObjectCount()
{
    InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? int32_t(map->size()) : 0;
}

inline ClassID EntryClassID(const GarbageCollectorState::Entry& entry)
{
    // The class ID shares its word with the reached, persistent and keep bits, so it has to be
    // masked out before any comparison.
    return ClassID(entry.flags & GarbageCollectorState::kClassIDMask);
}

inline bool EntryIsPersistent(const GarbageCollectorState::Entry& entry)
{
    return (entry.flags & GarbageCollectorState::kPersistentBit) != 0;
}

// The script hooks when the collection walks the script heap.
const GarbageCollectorScriptingHooks* ScriptHeapHooks(const GarbageCollectorState& state)
{
    // The hooks need the whole liveness walk; without it the script heap is
    // walked as plain references.
    const GarbageCollectorScriptingHooks& hooks = Seam<GarbageCollectorScriptingHooks>();
    return state.scriptHeap && hooks.livenessBegin != nullptr ? &hooks : nullptr;
}
}

// The walker: follows the references of reached entries through their
// reference-remap transfer, marking every visited ID.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state)
        : m_State(state), m_Remap(*this, false, kGarbageCollectorTransferFlags)
    {
        // An entry is queued at most once, because its reached bit is set first, so room for the
        // whole table means Push never reallocates.
        m_Pending.reserve(state.entries.size());
    }

    // Called by the remap for a reference it meets. Handing back the same ID makes the remap a
    // plain visitor: the reference is marked and nothing is substituted.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        MarkInstanceIDReachable(instanceID, m_State);
        return instanceID;
    }

    void Push(uint32_t index) { m_Pending.push_back(index); }

    void Walk();
    // Walks what was marked after the roots ran out (references the script
    // heap's walk reports late) and whatever those reach.
    bool HasPending() const { return !m_Pending.empty(); }
    void WalkPending() { DrainPending(); }

    // Null until livenessBegin has returned a walk and again after livenessEnd; WalkEntry tests it
    // before visiting managed fields.
    void* livenessState = nullptr;
    // Covers Walk only; time spent in later WalkPending passes is not added.
    float walkSeconds = 0.0f;
    int32_t rootsProcessed = 0;

private:
    void DrainPending();
    void WalkEntry(uint32_t index);
    void Mark(InstanceID instanceID) { MarkInstanceIDReachable(instanceID, m_State); }

    GarbageCollectorState& m_State;
    GarbageCollectorState::IndexArray m_Pending;
    ReferenceRemap m_Remap;
};

void GenericSlowGarbageCollector::DrainPending()
{
    // The list is used as a stack, so the walk is depth-first without recursion and a deep
    // hierarchy can't exhaust the call stack. WalkEntry may push more entries while this loop
    // runs.
    while (!m_Pending.empty())
    {
        const uint32_t index = m_Pending.back();
        m_Pending.pop_back();
        WalkEntry(index);
    }
}

void GenericSlowGarbageCollector::Walk()
{
    const uint64_t begin = GetMonotonicNanoseconds();
    for (;;)
    {
        // fetch_sub returns the old value, so the extra -1 gives the index of the root taken. With
        // 3 roots the passes take 2, 1 and 0; the fourth gets -1 and stops.
        const int32_t taken = m_State.rootCounter.fetch_sub(1) - 1;
        if (taken < 0)
        {
            // Entries may be pending even when there are no roots at all, since the extra-roots
            // callbacks and the script statics mark before Walk starts.
            DrainPending();
            break;
        }
        WalkEntry(m_State.rootStack[size_t(taken)]);
        ++rootsProcessed;
        DrainPending();
    }
    walkSeconds += float(double(GetMonotonicNanoseconds() - begin) * 1e-9);
}

// Marks what one entry refers to. Game objects, transforms and, with script hooks, behaviours are
// handled by hand and return early; the rest fall through to the transfer at the end.
void GenericSlowGarbageCollector::WalkEntry(uint32_t index)
{
    const GarbageCollectorState::Entry entry = m_State.entries[index];
    Object& object = *entry.object;
    const bool persistent = EntryIsPersistent(entry);
    switch (EntryClassID(entry))
    {
    case kClassGameObject:
        if (persistent)
        {
            for (const auto& pair : static_cast<GameObject&>(object).GetComponentContainer())
                Mark(pair.second != nullptr ? pair.second->GetInstanceID() : kInstanceIDNone);
        }
        return;
    case kClassTransform:
    {
        Transform& transform = static_cast<Transform&>(object);
        if (persistent)
            Mark(transform.GetGameObjectInstanceID());
        // Links are followed both down and up, so reaching one transform in a prefab keeps its
        // whole hierarchy. The cycle this makes ends at the reached bit.
        for (Transform* child : transform.GetChildren())
            Mark(child != nullptr ? child->GetInstanceID() : kInstanceIDNone);
        Mark(transform.GetParent() != nullptr ? transform.GetParent()->GetInstanceID() : kInstanceIDNone);
        return;
    }
    case kClassMonoBehaviour:
        if (const GarbageCollectorScriptingHooks* hooks = ScriptHeapHooks(m_State))
        {
            if (persistent)
            {
                if (Component* component = dynamic_object_cast<Component>(&object))
                    Mark(component->GetGameObjectInstanceID());
            }
            // This path returns before the transfer, so the script reference the transfer would
            // otherwise report has to be marked here.
            if (hooks->getBehaviourScript != nullptr)
                Mark(hooks->getBehaviourScript(object));
            // Managed references are not marked at once: the hook reports them in batches through
            // ReportManagedReferences, possibly after this call has returned.
            if (hooks->livenessFromBehaviour != nullptr && livenessState != nullptr)
                hooks->livenessFromBehaviour(object, livenessState);
            return;
        }
        break;
    default:
        break;
    }
    object.VirtualRedirectTransfer(m_Remap);
}

GarbageCollectorState::GarbageCollectorState()
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before any
    // erase. Neither value may occur as a real instance ID.
    indexMap.set_empty_key(kInstanceIDTableEmptyKey);
    indexMap.set_deleted_key(kInstanceIDTableDeletedKey);
}

bool IsGarbageCollectorLeafClass(ClassID classID)
{
    switch (classID)
    {
    case kClassTexture:
    case kClassTexture2D:
    case kClassMesh:
    case kClassTagManager:
    case kClassRenderTexture:
    case kClassCubemap:
    case kClassMonoScript:
    case kClassTexture3D:
    case kClassAssetBundle:
    case kClassResourceManager:
    case kClassNetworkManager:
    case kClassPreloadData:
        return true;
    default:
        return false;
    }
}

void MarkInstanceIDReachable(InstanceID instanceID, GarbageCollectorState& state)
{
    if (instanceID == kInstanceIDNone)
        return;
    // A miss is normal: roots flagged before the map was built, pruned scene objects and asset
    // bundles, and IDs of objects that aren't loaded are all absent.
    GarbageCollectorState::IndexMap::const_iterator it = state.indexMap.find(instanceID);
    if (it == state.indexMap.end())
        return;
    GarbageCollectorState::Entry& entry = state.entries[it->second];
    if ((entry.flags & GarbageCollectorState::kReachedBit) != 0)
        return;
    // Set before queueing, so a cycle such as A to B to A ends when A is met the second time.
    entry.flags |= GarbageCollectorState::kReachedBit;
    if (IsGarbageCollectorLeafClass(EntryClassID(entry)))
        return;
    // Before the walker is installed marks land on the root stack; afterwards they go to its
    // pending list, because the root count has already been taken by then.
    if (state.collector != nullptr)
        state.collector->Push(it->second);
    else
        state.rootStack.push_back(it->second);
}

namespace
{
void ListObjects(GarbageCollectorState& state)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    // Relies on the live count having been read already; the table then fills without
    // reallocating.
    state.entries.reserve(size_t(state.liveObjectCountAtStart));
    for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
    {
        Object* object = it->second;
        if (object == nullptr)
            continue;
        // Masking keeps the class ID out of the three top bits, which hold the flags added below.
        uint32_t flags = uint32_t(object->GetClassID()) & GarbageCollectorState::kClassIDMask;
        if (object->IsPersistent())
            flags |= GarbageCollectorState::kPersistentBit;
        if ((object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
            flags |= GarbageCollectorState::kKeepBit;
        state.entries.push_back(GarbageCollectorState::Entry{object, flags});
    }
}

// The keep flag is tested first, so it makes a root even of a persistent asset. Without it, only
// non-persistent components qualify.
bool IsRoot(const GarbageCollectorState::Entry& entry)
{
    if ((entry.flags & GarbageCollectorState::kKeepBit) != 0)
        return true;
    const ClassID classID = EntryClassID(entry);
    if (EntryIsPersistent(entry) || !IsDerivedFrom(classID, kClassComponent))
        return false;
    // A script behaviour on no game object lives only as long as something
    // references it.
    if (classID == kClassMonoBehaviour)
        return static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr;
    return true;
}

// Prunes and finds roots in one pass. Entries below i never move again, which is what makes it
// valid to store i on the root stack.
void FindRoots(GarbageCollectorState& state)
{
    GarbageCollectorState::EntryArray& entries = state.entries;
    size_t i = 0;
    while (i < entries.size())
    {
        const GarbageCollectorState::Entry& entry = entries[i];
        const ClassID classID = EntryClassID(entry);
        const bool sceneHierarchy = !EntryIsPersistent(entry) && (classID == kClassGameObject || classID == kClassTransform);
        // Tested before IsRoot, so the keep flag has no say for these: they leave the table and
        // can be neither marked nor deleted.
        if (sceneHierarchy || classID == kClassAssetBundle)
        {
            // The last entry fills the gap and i stays put so that it is examined too. Removing
            // index 1 from [A, G, C] leaves [A, C], and C is looked at next.
            entries[i] = entries.back();
            entries.pop_back();
            continue;
        }
        if (IsRoot(entry))
        {
            // A leaf-class root is flagged so that it survives, but it isn't stacked because its
            // references are not followed.
            entries[i].flags |= GarbageCollectorState::kReachedBit;
            if (!IsGarbageCollectorLeafClass(classID))
                state.rootStack.push_back(uint32_t(i));
        }
        ++i;
    }
}

void CreateObjectMapping(GarbageCollectorState& state)
{
    // Twice the entry count leaves spare room, so the inserts below need not regrow the table.
    state.indexMap.resize(state.entries.size() * 2);
    for (size_t i = 0; i < state.entries.size(); ++i)
    {
        const GarbageCollectorState::Entry& entry = state.entries[i];
        // Roots are left out: they are flagged and stacked already, so a later reference to one
        // can simply miss.
        if ((entry.flags & GarbageCollectorState::kReachedBit) == 0)
            state.indexMap.insert(std::make_pair(entry.object->GetInstanceID(), uint32_t(i)));
    }
}

void ReportManagedReferences(const InstanceID* instanceIDs, int32_t count, void* userData)
{
    // The user data is the state pointer that MarkObjects handed to livenessBegin.
    GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
    for (int32_t i = 0; i < count; ++i)
        MarkInstanceIDReachable(instanceIDs[i], state);
}

void MarkObjects(GarbageCollectorState& state)
{
    // Runs while state.collector is still null, so managers join the root stack and are included
    // in the count stored below.
    for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        Object* manager = GetManagerContext().m_Managers[slot];
        if (manager != nullptr)
            MarkInstanceIDReachable(manager->GetInstanceID(), state);
    }

    GenericSlowGarbageCollector collector(state);
    const GarbageCollectorScriptingHooks* hooks = ScriptHeapHooks(state);
    if (hooks != nullptr && hooks->livenessBegin != nullptr)
        collector.livenessState = hooks->livenessBegin(int32_t(state.entries.size()), &ReportManagedReferences, &state);

    // Must follow the last push to the root stack; a root added after this copy would never be
    // taken.
    state.rootCounter.store(int32_t(state.rootStack.size()));
    // Installed before the callbacks and the statics walk, so whatever they mark goes to the
    // pending list that Walk drains.
    state.collector = &collector;
    GlobalCallbacks::Get().unloadUnusedAssetsExtraRoots.Invoke(state);
    if (hooks != nullptr && hooks->livenessFromStatics != nullptr && collector.livenessState != nullptr)
        hooks->livenessFromStatics(collector.livenessState);

    collector.Walk();

    // The script heap's walk hands its objects over in batches, so the last
    // references it found may come after the roots ran out. Each object they
    // mark is walked too: a prefab a script field holds keeps its components
    // and hierarchy. Walking those may visit further behaviours (the prefab's
    // scripts), whose references come in the next batch.
    if (collector.livenessState != nullptr)
    {
        if (hooks->livenessFlush != nullptr)
        {
            // Repeats until a flush queues nothing. A flush may report a prefab, whose walk visits
            // a script, whose texture comes with the next flush; the texture is a leaf, so nothing
            // is pending and the loop ends. It must end, as an entry is queued only once.
            for (;;)
            {
                hooks->livenessFlush(collector.livenessState);
                if (!collector.HasPending())
                    break;
                collector.WalkPending();
            }
        }
        if (hooks->livenessEnd != nullptr)
            hooks->livenessEnd(collector.livenessState);
        // What the end of the walk reported is walked as well (a behaviour
        // reached now can no longer have its managed fields visited).
        collector.livenessState = nullptr;
        collector.WalkPending();
    }
    // The walker is a local and the state outlives it, so the pointer may not remain.
    state.collector = nullptr;
}

void DeleteObjects(GarbageCollectorState& state)
{
    // Game objects go first: a game object's destructor clears its
    // components' back pointers, so it must run while they still exist (they
    // are unreached too, or the game object would have been marked).
    std::vector<InstanceID, StlAllocator<InstanceID, kMemGarbageCollector>> unreached;
    // The behaviours are also in the unreached list; this second list only selects those that get
    // the hook call before deletion.
    std::vector<InstanceID, StlAllocator<InstanceID, kMemGarbageCollector>> behaviours;
    for (const GarbageCollectorState::Entry& entry : state.entries)
    {
        if ((entry.flags & GarbageCollectorState::kReachedBit) == 0 && EntryClassID(entry) == kClassGameObject)
            unreached.push_back(entry.object->GetInstanceID());
    }
    for (const GarbageCollectorState::Entry& entry : state.entries)
    {
        const ClassID classID = EntryClassID(entry);
        if ((entry.flags & GarbageCollectorState::kReachedBit) != 0 || classID == kClassGameObject)
            continue;
        const InstanceID instanceID = entry.object->GetInstanceID();
        unreached.push_back(instanceID);
        if (classID == kClassMonoBehaviour)
            behaviours.push_back(instanceID);
    }
    // Read directly and not through ScriptHeapHooks, so the deletion hook runs even when the
    // script heap was not walked.
    const GarbageCollectorScriptingHooks& hooks = Seam<GarbageCollectorScriptingHooks>();
    if (hooks.beforeBehaviourDeletion != nullptr)
    {
        // A disable or destroy message may destroy other behaviours: each is
        // looked up again before its step.
        for (InstanceID instanceID : behaviours)
        {
            if (Object* behaviour = FindLiveObject(instanceID))
                hooks.beforeBehaviourDeletion(*behaviour);
        }
    }
    BatchDeleteObjects(unreached.data(), int32_t(unreached.size()));
}
}

// Times the phases one by one; the find phase covers both listing and root finding. The state is a
// local, so the table and map are freed on return.
int32_t UnloadUnusedAssets(bool scriptHeap)
{
    GarbageCollectorState state;
    state.scriptHeap = scriptHeap;

    const uint64_t totalBegin = GetMonotonicNanoseconds();
    state.liveObjectCountAtStart = LiveObjectCount();
    const uint64_t findBegin = GetMonotonicNanoseconds();
    ListObjects(state);
    FindRoots(state);
    const uint64_t findEnd = GetMonotonicNanoseconds();

    const uint64_t mappingBegin = GetMonotonicNanoseconds();
    CreateObjectMapping(state);
    const uint64_t mappingEnd = GetMonotonicNanoseconds();

    const uint64_t markBegin = GetMonotonicNanoseconds();
    MarkObjects(state);
    const uint64_t markEnd = GetMonotonicNanoseconds();

    // Has to come before DeleteObjects, which changes the count itself. A mismatch is only logged,
    // and the deletion still goes ahead.
    if (LiveObjectCount() != state.liveObjectCountAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    const uint64_t deleteBegin = GetMonotonicNanoseconds();
    DeleteObjects(state);
    const uint64_t deleteEnd = GetMonotonicNanoseconds();

    const uint64_t totalEnd = GetMonotonicNanoseconds();
    const int32_t liveNow = LiveObjectCount();
    // A net difference: 1000 objects before and 940 after gives 60. It also counts objects that
    // the behaviour hook destroyed or created.
    const int32_t unloaded = state.liveObjectCountAtStart - liveNow;
    PrintConsoleMessage("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded,
                        liveNow);
    PrintConsoleMessage("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                        "DeleteObjects: %f ms)\n\n",
                        ElapsedMilliseconds(totalBegin, totalEnd), ElapsedMilliseconds(findBegin, findEnd),
                        ElapsedMilliseconds(mappingBegin, mappingEnd), ElapsedMilliseconds(markBegin, markEnd),
                        ElapsedMilliseconds(deleteBegin, deleteEnd));
    return unloaded;
}

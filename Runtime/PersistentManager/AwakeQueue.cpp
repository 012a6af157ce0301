/*
 * Files objects by class into ten arrays and runs each pass over them in array order, so the array
 * index decides which kinds of objects come first. A load adds its items, registers them, checks
 * consistency and then awakens. Registration records whether every item entered the instance-ID
 * table as itself; the later passes use that record to skip table lookups until something leaves
 * the table or the queue changes. Items hold plain pointers, so each pass resolves an item just
 * before it uses the object.
 */
#include "Runtime/PersistentManager/AwakeQueue.h"

#include <algorithm>
#include <vector>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"

namespace
{
// This class has array 1 to itself, so it is registered and awakened before the other objects in
// array 2.
const ClassID kClassTerrainData = 156;

// Ascending IDs; a batch's later passes find it sorted already and only check.
void SortByInstanceID(AwakeQueue::Array& array)
{
    auto less = [](const AwakeQueue::Item& a, const AwakeQueue::Item& b) { return a.instanceID < b.instanceID; };
    if (!std::is_sorted(array.begin(), array.end(), less))
        std::sort(array.begin(), array.end(), less);
}

// A batch's objects are cold by the time a pass reaches them: each pass asks
// for the object a few items ahead while it works on the current one (a
// stale pointer is harmless to a prefetch).
inline void PrefetchAhead(const AwakeQueue::Array& array, size_t i)
{
    // With 20 items, item 11 asks for item 19, and from item 12 on there is nothing left to ask
    // for.
    const size_t ahead = i + 8;
    if (ahead < array.size())
        __builtin_prefetch(array[ahead].object);
}
}

// ---------------------------------------------------------------------------
// Array
// ---------------------------------------------------------------------------

AwakeQueue::Array::~Array()
{
    Free();
}

// Only ever grows; a smaller request changes nothing. Items are moved with memcpy, so Item must
// stay trivially copyable.
void AwakeQueue::Array::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return;
    Item* data = static_cast<Item*>(TAVIX_MALLOC(m_Label, capacity * sizeof(Item)));
    if (m_Size != 0)
        std::memcpy(data, m_Data, m_Size * sizeof(Item));
    if (m_Data != nullptr)
        TAVIX_FREE(m_Label, m_Data);
    m_Data = data;
    m_Capacity = capacity;
}

// The capacity doubles from 1 (1, 2, 4, 8), which keeps the average cost of an append constant.
// The item must not lie in this same array, because growing frees the old memory before the item
// is copied.
void AwakeQueue::Array::PushBack(const Item& item)
{
    if (m_Size == m_Capacity)
        Reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
    m_Data[m_Size++] = item;
}

void AwakeQueue::Array::Free()
{
    if (m_Data != nullptr)
        TAVIX_FREE(m_Label, m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
}

// ---------------------------------------------------------------------------
// AwakeQueue
// ---------------------------------------------------------------------------

AwakeQueue::AwakeQueue(int32_t memoryLabel) : m_MemoryLabel(memoryLabel)
{
    for (Array& array : m_Arrays)
        array.m_Label = memoryLabel;
}

AwakeQueue::~AwakeQueue()
{
    Clear();
}

// The room is per array: a count of 100 makes room for 1000 items in total. ReserveArray avoids
// that when the class counts are known.
void AwakeQueue::Reserve(size_t count)
{
    for (Array& array : m_Arrays)
        array.Reserve(count);
}

void AwakeQueue::ReserveArray(int32_t index, size_t count)
{
    if (index >= 0 && index < kArrayCount)
        m_Arrays[index].Reserve(count);
}

// The order of the tests matters. The exact classes and the 2D colliders are tested before the
// general component test, which would otherwise put those that are components into array 7.
int32_t AwakeQueue::GetQueueIndex(ClassID classID)
{
    if (classID == kClassAnimator)
        return 8;
    if (classID == kClassMonoBehaviour)
        return 9;
    if (classID == kClassTerrainData)
        return 1;
    if (classID == kClassRigidbody2D || classID == kClassRigidbody)
        return 5;
    if (IsDerivedFrom(classID, kClassCollider2D))
        return 6;
    if (classID == kClassGameObject)
        return 7;
    if (classID == kClassCanvas)
        return 3;
    if (classID == kClassRectTransform)
        return 4;
    if (IsDerivedFrom(classID, kClassComponent))
        return 7;
    if (IsDerivedFrom(classID, kClassGameManager))
        return 0;
    return 2;
}

void AwakeQueue::Add(Object& object)
{
    // The new item is not in the instance-ID table yet, so the shortcut in FindLiveItem must end.
    m_AllRegistered = false;
    const ClassID classID = object.GetClassID();
    m_Arrays[GetQueueIndex(classID)].PushBack(Item{&object, object.GetInstanceID(), classID});
}

// The index is used unchecked and must be 0 to 9.
void AwakeQueue::Add(Object& object, InstanceID instanceID, ClassID classID, int32_t index)
{
    m_AllRegistered = false;
    m_Arrays[index].PushBack(Item{&object, instanceID, classID});
}

// Sorting happens before the object mutex is taken, which keeps the locked time short. The size of
// the table before and after tells whether the shortcut in FindLiveItem may be used: with 100
// entries before and 5 items, 105 afterwards means that all were new, while 104 means that one ID
// was already taken.
void AwakeQueue::RegisterInstanceIDs()
{
    // In ascending ID order, as the passes after it walk them: neighbouring
    // IDs share the instance-ID table's cache lines.
    for (Array& array : m_Arrays)
        SortByInstanceID(array);
    GetObjectMutexLocked();
    InstanceIDMap* table = GetInstanceIDMap();
    const size_t itemCount = GetItemCount();
    const size_t before = table != nullptr ? table->size() : 0;
    // The table grows once for the whole batch instead of step by step.
    if (table != nullptr)
        table->resize(before + itemCount);
    for (Array& array : m_Arrays)
    {
        for (size_t i = 0; i < array.size(); ++i)
        {
            PrefetchAhead(array, i);
            Object::RegisterLoadedObject(array.m_Data[i].object);
        }
    }
    // Every item entered as itself: none of their IDs was taken already.
    m_AllRegistered = table != nullptr && table->size() == before + itemCount;
    // Read while the mutex is still held, so that a removal after its release shows up as a
    // changed count.
    m_RemovalsAtRegistration = GetInstanceIDMapRemovalCount();
    ReleaseObjectMutex();
}

// Trusts the stored pointer only while the removal count is the one seen at registration. After a
// single removal, of whatever object, each item goes through the table again, since its pointer
// may be stale.
Object* AwakeQueue::FindLiveItem(const Item& item) const
{
    if (m_AllRegistered && GetInstanceIDMapRemovalCount() == m_RemovalsAtRegistration)
        return item.object;
    return FindLiveObject(item.instanceID);
}

void AwakeQueue::CheckConsistencyAll()
{
    // Lives until the function returns, so that one batch covers all ten arrays.
    ConsistencyCheckBatch batch;
    for (Array& array : m_Arrays)
    {
        SortByInstanceID(array);
        for (size_t i = 0; i < array.size(); ++i)
        {
            PrefetchAhead(array, i);
            // Never loads: a check may only meet objects that are here.
            if (Object* object = FindLiveItem(array.m_Data[i]))
                object->CheckConsistency();
        }
    }
}

void AwakeQueue::AwakeFromLoadAll()
{
    for (Array& array : m_Arrays)
    {
        SortByInstanceID(array);
        for (size_t i = 0; i < array.size(); ++i)
        {
            PrefetchAhead(array, i);
            Object* object = FindLiveItem(array.m_Data[i]);
            // Unlike the consistency pass, an item without a live object is tried once more
            // through InstanceIDToObject before it is skipped.
            if (object == nullptr)
                object = InstanceIDToObject(array.m_Data[i].instanceID);
            if (object != nullptr)
                object->AwakeFromLoad(kDidLoadFromDisk);
        }
    }
}

// Goes from the component to its script and asks the hooks for the script's order. Missing hooks,
// an ID that does not resolve or an object of another class give 0, the same as a script whose
// order is 0.
int32_t AwakeQueue::GetScriptExecutionOrder(InstanceID instanceID)
{
    const ScriptLoadingHooks& hooks = Seam<ScriptLoadingHooks>();
    if (hooks.getBehaviourScript == nullptr || hooks.getScriptExecutionOrder == nullptr)
        return 0;
    Object* behaviour = InstanceIDToObject(instanceID);
    if (behaviour == nullptr || !IsDerivedFrom(behaviour->GetClassID(), kClassMonoBehaviour))
        return 0;
    Object* script = InstanceIDToObject(hooks.getBehaviourScript(*behaviour));
    if (script == nullptr || script->GetClassID() != kClassMonoScript)
        return 0;
    return hooks.getScriptExecutionOrder(*script);
}

// Without the consistency pass, arrays 0 to 8 are walked in whatever order they have at that time,
// normally the order of adding; only array 9 is sorted here.
void AwakeQueue::AwakeAll(int32_t awakeMode, bool checkConsistency)
{
    if (checkConsistency)
        CheckConsistencyAll();
    for (int32_t index = 0; index < kArrayCount; ++index)
    {
        Array& array = m_Arrays[index];
        if (index == 9 && array.size() > 1)
        {
            // The order is looked up once per item, not per comparison.
            struct Keyed
            {
                int32_t order;
                Item item;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(array.size());
            for (const Item& item : array)
                keyed.push_back(Keyed{GetScriptExecutionOrder(item.instanceID), item});
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                // Items (order 10, ID 4), (order -5, ID 2) and (order 10, ID 8) come out as IDs 2,
                // 8, 4.
                if (a.order != b.order)
                    return a.order < b.order;
                return a.item.instanceID > b.item.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                array.m_Data[i] = keyed[i].item;
        }
        // Awakening may add to other queues, never to this one: walk by index.
        for (size_t i = 0; i < array.size(); ++i)
        {
            Object* object = InstanceIDToObject(array.m_Data[i].instanceID);
            if (object != nullptr)
                object->AwakeFromLoad(awakeMode);
        }
    }
}

// A linear search over the stored IDs of all arrays. It does not touch the objects, so a hit does
// not mean that the object is still alive.
bool AwakeQueue::Contains(InstanceID instanceID) const
{
    for (const Array& array : m_Arrays)
    {
        for (const Item& item : array)
        {
            if (item.instanceID == instanceID)
                return true;
        }
    }
    return false;
}

size_t AwakeQueue::GetItemCount() const
{
    size_t count = 0;
    for (const Array& array : m_Arrays)
        count += array.size();
    return count;
}

void AwakeQueue::Clear()
{
    m_AllRegistered = false;
    for (Array& array : m_Arrays)
        array.Free();
}

void AwakeQueue::ClearArray(int32_t index)
{
    m_AllRegistered = false;
    if (index >= 0 && index < kArrayCount)
        m_Arrays[index].Free();
}

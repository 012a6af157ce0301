#pragma once
// AwakeQueue: brings freshly loaded, cloned or activated objects to life
// together. Objects are filed into ten arrays by class; registration and
// AwakeFromLoad walk the arrays in order:
//   0 game managers, 1 class 156, 2 other objects (assets), 3 canvases,
//   4 rect transforms, 5 rigid bodies, 6 2D colliders, 7 game objects and
//   the remaining components, 8 animators, 9 script components.
//
// Threads: one thread at a time uses a queue. RegisterInstanceIDs takes the
// object mutex for the whole registration; awakening runs on the main
// thread. The queue never owns its objects.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceID.h"

class Object;

class AwakeQueue
{
public:
    enum { kArrayCount = 10 };

    struct Item
    {
        Object* object;
        InstanceID instanceID;
        ClassID classID;
    };

    // One growable array of items under the queue's memory label.
    class Array
    {
    public:
        Array() = default;
        Array(const Array&) = delete;
        Array& operator=(const Array&) = delete;
        ~Array();

        const Item* begin() const { return m_Data; }
        const Item* end() const { return m_Data + m_Size; }
        Item* begin() { return m_Data; }
        Item* end() { return m_Data + m_Size; }
        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        const Item& operator[](size_t i) const { return m_Data[i]; }
        size_t capacity() const { return m_Capacity; }

    private:
        friend class AwakeQueue;
        void Reserve(size_t capacity);
        void PushBack(const Item& item);
        void Free();

        int32_t m_Label = 0;
        Item* m_Data = nullptr;
        size_t m_Size = 0;
        size_t m_Capacity = 0;
    };

    explicit AwakeQueue(int32_t memoryLabel);
    ~AwakeQueue();
    AwakeQueue(const AwakeQueue&) = delete;
    AwakeQueue& operator=(const AwakeQueue&) = delete;

    // Room for count items in every array (capacity only).
    void Reserve(size_t count);
    // Room for count items in one array, when the caller knows how many of
    // each class will come.
    void ReserveArray(int32_t index, size_t count);
    // Files {object, its instance ID, its class ID} under its class's array.
    void Add(Object& object);
    // The same for a caller that already knows the object's ID, class and
    // array (GetQueueIndex of the class), without reading the object.
    void Add(Object& object, InstanceID instanceID, ClassID classID, int32_t index);
    // The array an object of the class goes to (first match wins: Animator
    // 8, MonoBehaviour 9, 156 1, rigid bodies 5, 2D colliders 6, GameObject
    // 7, Canvas 3, RectTransform 4, components 7, game managers 0, else 2).
    static int32_t GetQueueIndex(ClassID classID);

    // Under the object mutex: every object, array by array, gets its class
    // ID bits and is entered into the instance-ID table (an ID already
    // there keeps its object).
    void RegisterInstanceIDs();
    // Array by array, sorted by ascending instance ID: CheckConsistency on
    // every object that is live under its ID, as one consistency-check batch
    // (ConsistencyCheckBatch.h). Loads run it after registering and before
    // anything walks the loaded hierarchy or awakens it.
    void CheckConsistencyAll();
    // Array by array, sorted by ascending instance ID: AwakeFromLoad mode 3
    // on every object that its ID still resolves to.
    void AwakeFromLoadAll();
    // Array by array (array 9 sorted by script execution order, then higher
    // instance ID first): AwakeFromLoad with the mode on every object that
    // still resolves; with checkConsistency, CheckConsistencyAll first.
    void AwakeAll(int32_t awakeMode, bool checkConsistency = false);
    // The script's execution order of a script component, else 0.
    static int32_t GetScriptExecutionOrder(InstanceID instanceID);

    // True when an object of that ID was added.
    bool Contains(InstanceID instanceID) const;
    size_t GetItemCount() const;
    const Array& GetArray(int32_t index) const { return m_Arrays[index]; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }

    void Clear();
    void ClearArray(int32_t index);

private:
    // The object an item's ID resolves to now without loading (null: none).
    // Right after RegisterInstanceIDs entered every item, and while nothing
    // has left the instance-ID table since, that is the item's own object
    // and the table is not asked.
    Object* FindLiveItem(const Item& item) const;

    int32_t m_MemoryLabel;
    Array m_Arrays[kArrayCount];
    bool m_AllRegistered = false;
    uint64_t m_RemovalsAtRegistration = 0;
};

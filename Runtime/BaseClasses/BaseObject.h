#pragma once
// Object: the root of every engine class whose instances are registered by
// instance ID, serialized, found by class and exposed to managed code; and
// the run-time type registry (type records, names, the derived-from matrix).
//
// Threads:
// - Registration (RegisterClass, the class-callback passes) runs on the main
//   thread at start-up. Afterwards the registry and the derived-from matrix
//   are read-only and every query below may be called from any thread
//   without a lock.
// - FindAllDerivedObjects / FindAllDerivedObjectIDs read the instance-ID
//   table without the object mutex: main thread, or a caller holding it.
// - Event lists belong to the main thread.
//
// Creation, destruction and instance-ID resolution are in InstanceIDMap.h.
// Objects are never copied, never created with plain new and never deleted
// with plain delete: Object::Produce makes them, DestroySingleObject ends
// them (the memory is freed under the label kept in the header word).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/TransferKinds.h"

class Object;

// Object creation modes: the second argument of every class factory.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,          // register now, taking the object mutex
    kCreateObjectFromNonMainThread = 1, // loading thread: registered later by the loader
    kCreateObjectDefaultNoLock = 2,    // register now; the caller holds the object mutex
};

// Modes of Object::AwakeFromLoad.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
    // Animation wrote fields of the object directly.
    kAnimationAwakeFromLoad = 16,
};

// Event kinds passed to event callbacks.
enum ObjectEventKind : int32_t
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,   // raised by DetachBeforeDelete
    kAnimatorClearEvent = 3,
};

typedef void (*ObjectEventCallback)(void* userData, Object* sender, int32_t eventKind);
typedef Object* (*ObjectFactoryFunction)(int32_t memoryLabel, int32_t creationMode);

struct EventEntry;

class Object
{
public:
    // One type record per registered class.
    struct RTTI
    {
        RTTI* base;                     // null only for Object
        ObjectFactoryFunction factory;  // null for classes that cannot be produced
        ClassID classID;
        const char* className;
        int32_t size;
        bool isAbstract;
    };

    // Header word layout.
    enum : uint32_t
    {
        kMemLabelBits = 12,
        kMemLabelMask = (1u << kMemLabelBits) - 1,  // bits 0-11
        kHideFlagsShift = 14,
        kHideFlagsMask = 0x3Fu << kHideFlagsShift,  // bits 14-19
        kPersistentBit = 1u << 20,                  // bit 20
        kClassIDShift = 21,                         // bits 21-31
        kClassIDMask = 0x7FFu,
    };

    Object(int32_t memoryLabel, int32_t creationMode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- Virtual operations, in slot order (derived classes append) ----
    virtual ~Object();
    virtual void CleanupBeforeDestroy();
    virtual void AwakeFromLoad(int32_t awakeMode);
    virtual void AwakeFromLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void SmartReset();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool ClassFlagQuery() const;
    virtual void SetHideFlags(int32_t flags);
    virtual int32_t GetRuntimeMemorySize() const;
    virtual ClassID GetClassIDVirtual() const;
    // Caches the managed wrapper under a strong handle; null (or a different
    // wrapper) first lets the cached one go: its native pointer cleared,
    // its handle freed.
    virtual void SetCachedScriptingObject(void* wrapper);
    virtual bool IsScriptObjectQuery() const;
    // The six transfer entries (one per transfer kind, in slot order).
    virtual void VirtualRedirectTransfer(BinaryWrite& transfer);
    virtual void VirtualRedirectTransfer(BinaryRead& transfer);
    virtual void VirtualRedirectTransfer(ReferenceRemap& transfer);
    virtual void VirtualRedirectTransfer(TypeTreeGenerate& transfer);
    virtual void VirtualRedirectTransfer(BinaryReadSwapped& transfer);
    virtual void VirtualRedirectTransfer(VersionedRead& transfer);
    virtual void ReservedHook();

    // Object has no serialized fields: its transfer body is empty. A class's
    // body calls Super::Transfer first, then transfers its own fields.
    template<class TransferFunction> void Transfer(TransferFunction&) {}

    static constexpr ClassID GetClassIDStatic() { return kClassObject; }
    static const char* GetClassStringStatic() { return "Object"; }

    // ---- Header word and identity ----
    InstanceID GetInstanceID() const { return m_InstanceID; }
    // For the loader and the instance-ID table; nothing else changes an ID.
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }
    int32_t GetMemoryLabel() const { return int32_t(m_Header & kMemLabelMask); }
    ClassID GetClassID() const { return ClassID((m_Header >> kClassIDShift) & kClassIDMask); }
    int32_t GetHideFlags() const { return int32_t((m_Header & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Header & kPersistentBit) != 0; }
    // Bit 20 only; used by the persistent manager when it attaches or detaches an object.
    void SetIsPersistent(bool persistent);
    uint32_t GetHeaderWord() const { return m_Header; }
    // Registered name of the class in the header, or "".
    const char* GetClassName() const;

    // ---- Managed wrapper ----
    // Read without a lock on any thread: the binding (under the object
    // mutex) publishes the wrapper after writing its fields.
    void* GetCachedScriptingObject() const
    {
        return std::atomic_ref<void*>(const_cast<void*&>(m_CachedScriptingObject)).load(std::memory_order_acquire);
    }
    uint32_t GetScriptingGCHandle() const { return m_MonoReference; }

    // ---- Events (main thread) ----
    // AddEvent pushes at the head and does not check for duplicates.
    void AddEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // Removes the newest entry with the same pair.
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    // Calls every entry, newest first; a callback may remove its own entry.
    void InvokeEvent(int32_t eventKind);

    // ---- Type registry ----
    // Object's own registration: (0, -1, "Object", abstract, no factory).
    static void RegisterClass();
    // Creates the type record unless the ID already has one (first wins).
    static void RegisterClass(ClassID classID, ClassID baseClassID, const char* name, int32_t size,
                              ObjectFactoryFunction factory, bool isAbstract);
    static RTTI* ClassIDToRTTI(ClassID classID);
    static const char* ClassIDToString(ClassID classID);
    // -1 for a name that is not registered (names are case-sensitive).
    static ClassID StringToClassID(const char* name);
    static ClassID StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }
    // Base class ID, or 0 when there is none or the class is unknown.
    static ClassID GetSuperClassID(ClassID classID);
    // Appends, in ascending ID order, every registered class deriving from
    // the base (base included); abstract ones skipped when onlyConcrete.
    static void FindAllDerivedClasses(ClassID baseClassID, std::vector<ClassID>& result, bool onlyConcrete);
    // Every object of the instance-ID table whose class derives from the base:
    // in table order, or ascending instance ID when sorted.
    static void FindAllDerivedObjects(ClassID baseClassID, std::vector<Object*>& result, bool sorted);
    static void FindAllDerivedObjectIDs(ClassID baseClassID, std::vector<InstanceID>& result, bool sorted);

    // Fills the derived-from matrix and the registered-class mask from the
    // type records (part of RegisterAllClasses).
    static void CalculateDerivedFromMatrix();

    // ---- Creation and destruction (InstanceIDMap.cpp) ----
    static Object* Produce(ClassID classID, InstanceID instanceID, int32_t memoryLabel, int32_t creationMode);
    static Object* AllocateAndAssignInstanceID(Object* object);
    static InstanceID AllocateNextLowestInstanceID();
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    static void RegisterLoadedObject(Object* object);
    static void DestroySingleObject(Object* object);
    static void DetachBeforeDelete(Object* object);
    static void DeleteDetachedObject(Object* object);
    static void SkipReservedInstanceIDs();

    // Writes the class-ID bits from GetClassIDVirtual.
    void SetClassIDFromVirtual();

private:
    void FreeEventList();

    InstanceID m_InstanceID;
    uint32_t m_Header;
    EventEntry* m_EventIndex;
    uint32_t m_MonoReference;
    void* m_CachedScriptingObject;
};

// The derived-from matrix: bit (base + class * count) is set when the class
// is the base or derives from it. Filled once by RegisterAllClasses.
extern const uint32_t* gDerivedFromMatrix;
extern int32_t gDerivedFromClassCount;

// True when the class is the base or derives from it. Unregistered or
// out-of-range IDs derive from nothing.
inline bool IsDerivedFrom(ClassID classID, ClassID baseClassID)
{
    const uint32_t count = uint32_t(gDerivedFromClassCount);
    if (uint32_t(classID) >= count || uint32_t(baseClassID) >= count)
        return false;
    const uint32_t bit = uint32_t(baseClassID) + uint32_t(classID) * count;
    return (gDerivedFromMatrix[bit >> 5] >> (bit & 31)) & 1u;
}

// The object's class when it derives from T, else null.
template<class T>
inline T* dynamic_object_cast(Object* object)
{
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), T::GetClassIDStatic()))
        return static_cast<T*>(object);
    return nullptr;
}

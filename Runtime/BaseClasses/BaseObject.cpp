/*
 * Keeps the class registry and implements what engine objects share: the packed header word, the
 * managed wrapper and the event list. Start-up creates an empty record table and name map,
 * registration fills them, and CalculateDerivedFromMatrix then flattens the base chains into bits,
 * so that IsDerivedFrom needs no walk. The class and object searches rest on that matrix and find
 * nothing before it is filled. An object reaches its type record through the class ID in its
 * header, not through a pointer.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRootTransfer.h"
#include "Runtime/BaseClasses/ScriptingWrapperSeam.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// ---------------------------------------------------------------------------
// Registry storage
// ---------------------------------------------------------------------------

namespace
{
// Without this comparison the map would order its const char* keys by address, and a lookup with
// an equal name stored elsewhere would miss.
struct CStringLess
{
    // Byte-wise: names are case-sensitive.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, ClassID, CStringLess,
                 StlAllocator<std::pair<const char* const, ClassID>, kMemBaseObject>> StringToClassIDMap;

// Class ID -> type record: a flat table over the fixed slot count keeps the
// records ordered by ID and the lookup one index.
Object::RTTI** s_RTTITable;
StringToClassIDMap* s_StringToClassID;
uint32_t* s_DerivedFromWords;
uint32_t* s_RegisteredClassMask;

const uint32_t s_NoDerivedFromBits[1] = {0};

// One bit per pair of classes, rounded up to whole words: 327 * 327 = 106929 bits, plus 31, over
// 32 gives 3342. The mask below needs one bit per class: (327 + 31) / 32 = 11 words.
const int32_t kDerivedFromWordCount = (kClassIDCount * kClassIDCount + 31) / 32;  // 3342
const int32_t kRegisteredMaskWordCount = (kClassIDCount + 31) / 32;

void InitializeObjectCore(void*)
{
    if (s_RTTITable == nullptr)
    {
        s_RTTITable = static_cast<Object::RTTI**>(TAVIX_MALLOC(kMemBaseObject, sizeof(Object::RTTI*) * kClassIDCount));
        // A null slot is what marks a class ID as unregistered, so the table must not start with
        // leftover bytes.
        std::memset(s_RTTITable, 0, sizeof(Object::RTTI*) * kClassIDCount);
    }
    if (s_StringToClassID == nullptr)
        s_StringToClassID = TAVIX_NEW(StringToClassIDMap, kMemBaseObject)();
    CreateInstanceIDMap();
}

void CleanupObjectCore(void*)
{
    // The table first, then the maps and bit sets.
    DestroyInstanceIDMap();
    if (s_RTTITable != nullptr)
    {
        for (int32_t i = 0; i < kClassIDCount; ++i)
            TAVIX_DELETE(s_RTTITable[i], kMemBaseObject);
        TAVIX_FREE(kMemBaseObject, s_RTTITable);
        s_RTTITable = nullptr;
    }
    TAVIX_DELETE(s_StringToClassID, kMemBaseObject);
    s_StringToClassID = nullptr;
    // Point readers back at the empty matrix before its words are freed; the count of 0 then makes
    // every IsDerivedFrom query false.
    gDerivedFromMatrix = s_NoDerivedFromBits;
    gDerivedFromClassCount = 0;
    TAVIX_FREE(kMemBaseObject, s_DerivedFromWords);
    s_DerivedFromWords = nullptr;
    TAVIX_FREE(kMemBaseObject, s_RegisteredClassMask);
    s_RegisteredClassMask = nullptr;
}

RuntimeInitializeAndCleanup s_ObjectCoreInit(InitializeObjectCore, CleanupObjectCore, 0);
}

const uint32_t* gDerivedFromMatrix = s_NoDerivedFromBits;
int32_t gDerivedFromClassCount = 0;

// ---------------------------------------------------------------------------
// Object
// ---------------------------------------------------------------------------

Object::Object(int32_t memoryLabel, int32_t)
    : m_InstanceID(kInstanceIDNone),
      m_Header(uint32_t(memoryLabel) & kMemLabelMask),
      m_EventIndex(nullptr),
      m_MonoReference(0),
      m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
    // Entries left by an object destroyed without DetachBeforeDelete still go back to the pool.
    FreeEventList();
}

void Object::CleanupBeforeDestroy() {}
void Object::AwakeFromLoad(int32_t) {}
void Object::AwakeFromLoadThreaded() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::SmartReset() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::ClassFlagQuery() const { return false; }
int32_t Object::GetRuntimeMemorySize() const { return 0; }
ClassID Object::GetClassIDVirtual() const { return kClassObject; }
bool Object::IsScriptObjectQuery() const { return false; }
void Object::VirtualRedirectTransfer(BinaryWrite&) {}
void Object::VirtualRedirectTransfer(BinaryRead&) {}
void Object::VirtualRedirectTransfer(ReferenceRemap&) {}
void Object::VirtualRedirectTransfer(TypeTreeGenerate& transfer)
{
    TransferTypeTreeRoot(*this, GetClassName(), transfer, [](TypeTreeGenerate&) {});
}
void Object::VirtualRedirectTransfer(BinaryReadSwapped&) {}
void Object::VirtualRedirectTransfer(VersionedRead& transfer)
{
    TransferVersionedRoot(*this, GetClassName(), transfer, [](VersionedRead&) {});
}
void Object::ReservedHook() {}

void Object::SetHideFlags(int32_t flags)
{
    // Six bits are kept, so higher flag bits are dropped rather than spilling into the persistent
    // bit: 0x41 becomes 1 and is stored as 0x4000.
    m_Header = (m_Header & ~uint32_t(kHideFlagsMask)) | ((uint32_t(flags) & 0x3Fu) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Header |= kPersistentBit;
    else
        m_Header &= ~uint32_t(kPersistentBit);
}

// The constructor leaves the class bits at 0, so a new object reads as class 0 until this runs. It
// has to be called on the finished object: inside a base constructor the virtual call would not
// reach the derived class's override.
void Object::SetClassIDFromVirtual()
{
    const uint32_t classID = uint32_t(GetClassIDVirtual()) & kClassIDMask;
    m_Header = (m_Header & ~(kClassIDMask << kClassIDShift)) | (classID << kClassIDShift);
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

// The handle and the cached pointer change together, so a wrapper stays paired with its own
// handle. Replacing a wrapper recurses once with null to release the old pair. A scripting
// function that is not supplied is skipped; without gcHandleNew the wrapper is still cached, but
// under handle 0.
void Object::SetCachedScriptingObject(void* wrapper)
{
    const ScriptingWrapperFunctions& scripting = Seam<ScriptingWrapperFunctions>();
    std::atomic_ref<void*> cached(m_CachedScriptingObject);
    if (wrapper != nullptr && wrapper == m_CachedScriptingObject)
        return; // cached already, under its handle
    if (wrapper != nullptr)
    {
        // A wrapper cached before is let go first, as with null: its handle
        // would otherwise keep it alive for ever.
        SetCachedScriptingObject(nullptr);
        // A pinned strong handle: the wrapper lives, and stays in place, as
        // long as the object.
        m_MonoReference = scripting.gcHandleNew != nullptr ? scripting.gcHandleNew(wrapper, true) : 0;
        // Published last, with release order, to pair with the acquire load in
        // GetCachedScriptingObject: a thread that sees the wrapper also sees what was written
        // before this store.
        cached.store(wrapper, std::memory_order_release);
        return;
    }
    if (m_CachedScriptingObject != nullptr)
    {
        // Clear the wrapper's native pointer while the handle still holds it; once the handle is
        // freed, the collector may reclaim the wrapper.
        if (scripting.setCachedPtr != nullptr)
            scripting.setCachedPtr(m_CachedScriptingObject, nullptr);
        if (scripting.gcHandleFree != nullptr)
            scripting.gcHandleFree(m_MonoReference);
        m_MonoReference = 0;
        cached.store(nullptr, std::memory_order_release);
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    EventManager* manager = GetEventManager();
    EventEntry* entry = manager != nullptr ? manager->AllocateEntry() : nullptr;
    if (entry == nullptr)
    {
        ErrorStringObject("The event could not be added: no event entry is available.", m_InstanceID);
        return;
    }
    entry->userData = userData;
    entry->callback = callback;
    entry->next = m_EventIndex;
    m_EventIndex = entry;
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    // link is the address of the pointer that leads to the current entry, first m_EventIndex and
    // then a next field, so unlinking the head needs no special case.
    EventEntry** link = &m_EventIndex;
    while (*link != nullptr)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            GetEventManager()->DeallocateEntry(entry);
            return;
        }
        link = &entry->next;
    }
}

// An entry added by a callback goes in at the head, behind the walk, and is not called for this
// event. A callback must not remove the entry after its own: that address has already been read
// and is used next.
void Object::InvokeEvent(int32_t eventKind)
{
    EventEntry* entry = m_EventIndex;
    while (entry != nullptr)
    {
        // Read the next link first: the callback may remove its own entry.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, this, eventKind);
        entry = next;
    }
}

void Object::FreeEventList()
{
    EventManager* manager = GetEventManager();
    EventEntry* entry = m_EventIndex;
    // The list is detached before its entries go back, so a second call, as from the destructor
    // after an earlier release, finds nothing to free twice.
    m_EventIndex = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        if (manager != nullptr)
            manager->DeallocateEntry(entry);
        entry = next;
    }
}

// ---------------------------------------------------------------------------
// Type registry
// ---------------------------------------------------------------------------

void Object::RegisterClass()
{
    RegisterClass(kClassObject, kClassIDNone, "Object", int32_t(sizeof(Object)), nullptr, true);
}

void Object::RegisterClass(ClassID classID, ClassID baseClassID, const char* name, int32_t size,
                           ObjectFactoryFunction factory, bool isAbstract)
{
    if (s_RTTITable == nullptr || s_StringToClassID == nullptr)
    {
        ErrorString("Classes cannot be registered before the object core is initialised.");
        return;
    }
    if (classID < 0 || classID >= kClassIDCount)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is outside the registry's range of 0 to %d.",
                      classID, kClassIDCount - 1);
        ErrorString(buffer);
        return;
    }
    if (s_RTTITable[classID] != nullptr)
        return;

    RTTI* rtti = TAVIX_NEW(RTTI, kMemBaseObject)();
    // The base pointer is resolved once, here, so the base must already have its record; otherwise
    // it stays null and CalculateDerivedFromMatrix will not link this class to its ancestors. For
    // Object the ID of -1 gives null on purpose, which ends the walk up a base chain.
    rtti->base = ClassIDToRTTI(baseClassID);
    rtti->factory = factory;
    rtti->classID = classID;
    // The text is not copied: the record and the map key both hold this pointer, so it must
    // outlive the registry, as a string literal does.
    rtti->className = name;
    rtti->size = size;
    rtti->isAbstract = isAbstract;
    s_RTTITable[classID] = rtti;
    // If two IDs share a name, insert keeps the first, so StringToClassID goes on returning the
    // earlier ID.
    s_StringToClassID->insert(std::make_pair(name, classID));
}

Object::RTTI* Object::ClassIDToRTTI(ClassID classID)
{
    if (s_RTTITable == nullptr || classID < 0 || classID >= kClassIDCount)
        return nullptr;
    return s_RTTITable[classID];
}

const char* Object::ClassIDToString(ClassID classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->className : "";
}

ClassID Object::StringToClassID(const char* name)
{
    if (s_StringToClassID == nullptr || name == nullptr)
        return kClassIDNone;
    StringToClassIDMap::const_iterator it = s_StringToClassID->find(name);
    return it != s_StringToClassID->end() ? it->second : kClassIDNone;
}

// Object's own answer is 0 again, so a loop that climbs with this must stop at 0 rather than wait
// for a negative ID.
ClassID Object::GetSuperClassID(ClassID classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->base == nullptr)
        return kClassObject;
    return rtti->base->classID;
}

void Object::CalculateDerivedFromMatrix()
{
    if (s_RTTITable == nullptr)
        return;
    if (s_DerivedFromWords == nullptr)
        s_DerivedFromWords = static_cast<uint32_t*>(TAVIX_MALLOC(kMemBaseObject, sizeof(uint32_t) * kDerivedFromWordCount));
    if (s_RegisteredClassMask == nullptr)
        s_RegisteredClassMask = static_cast<uint32_t*>(TAVIX_MALLOC(kMemBaseObject, sizeof(uint32_t) * kRegisteredMaskWordCount));
    std::memset(s_DerivedFromWords, 0, sizeof(uint32_t) * kDerivedFromWordCount);
    std::memset(s_RegisteredClassMask, 0, sizeof(uint32_t) * kRegisteredMaskWordCount);

    for (int32_t i = 0; i < kClassIDCount; ++i)
    {
        const RTTI* derived = s_RTTITable[i];
        if (derived == nullptr)
            continue;
        s_RegisteredClassMask[i >> 5] |= 1u << (i & 31);
        for (const RTTI* base = derived; base != nullptr; base = base->base)
        {
            // Must match the formula in IsDerivedFrom. With 327 classes, class 2 and base 0 give
            // bit 0 + 2 * 327 = 654, which is word 20, bit 14. The walk starts at the class
            // itself, so a class also counts as derived from itself.
            const uint32_t bit = uint32_t(base->classID) + uint32_t(i) * kClassIDCount;
            s_DerivedFromWords[bit >> 5] |= 1u << (bit & 31);
        }
    }
    gDerivedFromMatrix = s_DerivedFromWords;
    gDerivedFromClassCount = kClassIDCount;
}

void Object::FindAllDerivedClasses(ClassID baseClassID, std::vector<ClassID>& result, bool onlyConcrete)
{
    for (ClassID i = 0; i < kClassIDCount; ++i)
    {
        const RTTI* rtti = ClassIDToRTTI(i);
        if (rtti == nullptr || !IsDerivedFrom(i, baseClassID))
            continue;
        if (onlyConcrete && rtti->isAbstract)
            continue;
        result.push_back(i);
    }
}

void Object::FindAllDerivedObjects(ClassID baseClassID, std::vector<Object*>& result, bool sorted)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    // Results are appended, so remember where this call's part begins; the sort must leave the
    // caller's earlier elements in place.
    const size_t first = result.size();
    for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
    {
        Object* object = it->second;
        // The test uses the class ID in the header, so an object whose class bits are not yet set
        // counts as class 0 and matches only a search for Object.
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), baseClassID))
            result.push_back(object);
    }
    if (sorted)
    {
        std::sort(result.begin() + first, result.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
}

void Object::FindAllDerivedObjectIDs(ClassID baseClassID, std::vector<InstanceID>& result, bool sorted)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    const size_t first = result.size();
    for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
    {
        const Object* object = it->second;
        // The object is read only for its class; the ID itself comes from the table key.
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), baseClassID))
            result.push_back(it->first);
    }
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

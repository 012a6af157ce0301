/*
 * Turns a hashed curve identity into an address or handler that the value accessors can use
 * without another lookup. BindCurve and BindPPtrCurve choose a route by custom type and class; the
 * field routes find or build a sorted table for the class of the object at hand, and BindFromTable
 * searches it by attribute hash. Tables hold offsets only, so the objects of a class can share
 * one, and the bound curve receives the final address. The accessors go by the bind type, so it
 * must never be set without its matching target. Script tables are dropped when scripts reload;
 * native ones last until clean-up.
 */
#include "Runtime/Animation/GenericAnimationBinding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// One entry of a bindable field table: {attribute hash, byte offset from the
// object (or script instance), bind type, referenced class ID or -1}.
struct BindableFieldEntry
{
    uint32_t attribute;
    int32_t offset;
    int32_t bindType;
    int32_t classID;
};

// Header and entries in one block (label Animation, 16-byte alignment),
// entries sorted by attribute hash.
struct BindableFieldTable
{
    ScriptingClass* scriptClass;  // null for native classes
    int32_t classID;              // of the binding that built it
    int32_t count;
    // The entries start right behind the header, so this works only on a header at the front of a
    // block sized for count entries, as BuildTable makes it.
    BindableFieldEntry* Entries() { return reinterpret_cast<BindableFieldEntry*>(this + 1); }
};

namespace
{
// Type-tree meta flags the tables read: an integer holding a boolean, and a
// field that must never be animated.
constexpr uint32_t kBindingIntegerIsBoolean = 0x100;
constexpr uint32_t kBindingNotAnimatable = 0x800000;
// Set in a type-tree offset that counts from the script instance instead of the native object.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;

GenericBindingCache* s_Cache = nullptr;

typedef std::vector<BindableFieldEntry, StlAllocator<BindableFieldEntry, kMemTempAlloc>> EntryList;

// The not-animatable flag is tested first, so it wins over a matching type. A UInt8 counts as bool
// only with the boolean flag; without it the field is a number and gives kUnboundCurve.
int32_t BindingValueKind(TypeTreeIterator node)
{
    const uint32_t metaFlags = node->m_MetaFlag;
    if (metaFlags & kBindingNotAnimatable)
        return kUnboundCurve;
    const char* type = node.GetType();
    if (std::strcmp(type, "float") == 0)
        return kBindFloatField;
    if (std::strcmp(type, "bool") == 0)
        return kBindBoolField;
    if (std::strcmp(type, "UInt8") == 0 && (metaFlags & kBindingIntegerIsBoolean))
        return kBindBoolField;
    return kUnboundCurve;
}

// The engine class a script field of class type refers to; -1 when none.
int32_t ScriptFieldReferencedClassID(ScriptingClass* scriptClass, const char* name, int32_t& offset)
{
    ScriptingField* field = ScriptingClassGetField(scriptClass, name);
    if (field == nullptr)
        return -1;
    ScriptingType* type = ScriptingFieldGetType(field);
    if (ScriptingTypeGetKind(type) != kScriptingTypeClass)
        return -1;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return -1;
    // Written only on the way to the class lookup, so callers preset offset to a value they can
    // recognise, as CollectEntries does with -1.
    offset = ScriptingFieldGetOffset(field);
    return manager->ScriptingClassToClassID(ScriptingTypeGetClass(type));
}

// Walks siblings in the loop and children by recursion, carrying the unfinished hash state down so
// that a nested field is hashed with the names above it. belowRoot is true only for the root's
// direct children: reference fields are looked up by name in the script class itself, where a
// nested field's name does not belong.
void CollectEntries(TypeTreeIterator node, uint32_t parentState, bool belowRoot, ScriptingClass* scriptClass,
                    EntryList& entries)
{
    for (; !node.IsNull(); node = node.Next())
    {
        const uint32_t state = AppendAttributeHash(parentState, node.GetName());
        const uint32_t hash = EndHashState(state);
        const int32_t offset = node.GetByteOffset();
        const bool inScript = (uint32_t(offset) & kScriptOffsetBit) != 0;
        const int32_t kind = BindingValueKind(node);
        if (scriptClass == nullptr)
        {
            if (!inScript && (kind == kBindFloatField || kind == kBindBoolField))
                entries.push_back({hash, offset, kind, -1});
        }
        else if (inScript)
        {
            if (kind == kBindFloatField || kind == kBindBoolField)
            {
                // -1 also has the script bit set but is no offset; masked, it would become
                // 0x7fffffff. A real one such as 0x80000018 is stored as 0x18, 24 bytes into the
                // instance.
                if (offset != -1)
                    entries.push_back({hash, int32_t(uint32_t(offset) & ~kScriptOffsetBit), kind, -1});
            }
            else if (belowRoot)
            {
                int32_t fieldOffset = -1;
                const int32_t classID = ScriptFieldReferencedClassID(scriptClass, node.GetName(), fieldOffset);
                // This offset comes from the scripting runtime, not the tree, and already counts
                // from the instance, so no bit is masked off.
                if (classID != -1 && classID != kClassObject && classID != kClassMonoBehaviour && fieldOffset >= 0)
                    entries.push_back({hash, fieldOffset, kBindScriptObjectReference, classID});
            }
        }
        CollectEntries(node.Children(), state, false, scriptClass, entries);
    }
}

BindableFieldTable* BuildTable(Object& object, ScriptingClass* scriptClass, int32_t classID)
{
    EntryList entries;
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTree(object, tree, 0);
        TypeTreeIterator root = tree.Root();
        if (!root.IsNull())
            CollectEntries(root.Children(), BeginHashState(), true, scriptClass, entries);
    }
    // BindFromTable's binary search depends on this order. The sort is stable, so of two fields
    // with equal hashes the one met first in the tree stays first, and lower_bound finds that one.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BindableFieldEntry& a, const BindableFieldEntry& b) { return a.attribute < b.attribute; });
    // Three entries of 16 bytes put 48 bytes behind the header. An object without bindable fields
    // still gets a table, with count 0, so its tree is not generated again on the next bind.
    void* block = TAVIX_MALLOC_ALIGNED(kMemAnimation, sizeof(BindableFieldTable) + entries.size() * sizeof(BindableFieldEntry), 16);
    BindableFieldTable* table = new (block) BindableFieldTable{scriptClass, classID, int32_t(entries.size())};
    if (!entries.empty())
        std::memcpy(table->Entries(), entries.data(), entries.size() * sizeof(BindableFieldEntry));
    return table;
}

void FreeTable(BindableFieldTable* table)
{
    if (table != nullptr)
        TAVIX_FREE(kMemAnimation, table);
}

// Binds from a table with base as the address its offsets start from.
int32_t BindFromTable(BindableFieldTable& table, const GenericBinding& binding, Object& target, uint8_t* base,
                      bool pptrCurve, BoundCurve& bound)
{
    BindableFieldEntry* begin = table.Entries();
    BindableFieldEntry* end = begin + table.count;
    BindableFieldEntry* found = std::lower_bound(
        begin, end, binding.attribute, [](const BindableFieldEntry& entry, uint32_t hash) { return entry.attribute < hash; });
    // lower_bound gives the first entry not less than the hash, which may be another one:
    // searching for 25 in 10, 20, 30 stops at 30, so equality is checked as well.
    if (found == end || found->attribute != binding.attribute)
    {
        bound.bindType = kUnboundCurve;
        return kBindRefused;
    }
    bound.targetObject = &target;
    bound.targetPtr = base + found->offset;
    bound.bindType = uint32_t(found->bindType);
    if (!pptrCurve && found->bindType == kBindBoolField)
        return kBindBool;
    if (!pptrCurve && found->bindType == kBindFloatField)
        return kBindFloat;
    if (pptrCurve && found->bindType == kBindScriptObjectReference)
    {
        // The referenced class guards every later write.
        bound.attribute = uint32_t(found->classID);
        return found->classID;
    }
    // The field exists but the curve is of the other sort, such as a float curve on a reference
    // field. The target set above is taken back so that no accessor uses it.
    bound.targetPtr = nullptr;
    bound.targetObject = nullptr;
    bound.bindType = kUnboundCurve;
    return kBindRefused;
}

bool IsNativeClassInRange(int32_t classID)
{
    return classID >= 0 && classID < GenericBindingCache::kNativeClassSlots;
}

// The script a binding names, when it is a MonoScript; loaded on demand.
Object* BindingScript(const GenericBinding& binding)
{
    if (binding.script == kInstanceIDNone)
        return nullptr;
    Object* script = InstanceIDToObject(binding.script);
    return script != nullptr && script->GetClassID() == kClassMonoScript ? script : nullptr;
}

void ClearScriptTablesOnReload()
{
    if (s_Cache != nullptr)
        s_Cache->ClearScriptTables();
}

void InitializeGenericBindingCache(void*)
{
    // Both steps tolerate a repeated call: an existing cache is kept, and unregistering first
    // leaves the callback registered once.
    if (s_Cache == nullptr)
        s_Cache = TAVIX_NEW(GenericBindingCache, kMemAnimation)();
    GlobalCallbacks::Get().scriptsReloaded.Unregister(&ClearScriptTablesOnReload);
    GlobalCallbacks::Get().scriptsReloaded.Register(&ClearScriptTablesOnReload);
}

void CleanupGenericBindingCache(void*)
{
    // Unregistered before the cache goes, so a reload can no longer call into it.
    GlobalCallbacks::Get().scriptsReloaded.Unregister(&ClearScriptTablesOnReload);
    if (s_Cache != nullptr)
        TAVIX_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

RuntimeInitializeAndCleanup s_GenericBindingCacheLifetime(&InitializeGenericBindingCache, &CleanupGenericBindingCache,
                                                          0);
}

GenericBindingCache* GetGenericBindingCachePtr()
{
    return s_Cache;
}

GenericBindingCache& GetGenericBindingCache()
{
    return *s_Cache;
}

// The empty initialisers null the table and handler arrays, and binding relies on it: a null
// native slot means not built yet, a null custom slot means no handler.
GenericBindingCache::GenericBindingCache()
    : m_IsActiveHash(ComputeNameHash("m_IsActive")), m_BuiltTableCount(0), m_NativeTables(), m_ScriptTables(nullptr),
      m_ScriptTableCount(0), m_ScriptTableCapacity(0), m_CustomBindings(), m_CustomBindingClasses()
{
}

// Custom bindings are left alone, as their registrants own them. ClearScriptTables frees the
// tables but keeps the pointer array, so that is released separately.
GenericBindingCache::~GenericBindingCache()
{
    ClearScriptTables();
    for (BindableFieldTable*& table : m_NativeTables)
    {
        FreeTable(table);
        table = nullptr;
    }
    if (m_ScriptTables != nullptr)
        TAVIX_FREE(kMemAnimation, m_ScriptTables);
}

void GenericBindingCache::RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingSlots)
        return;
    m_CustomBindings[customType] = binding;
    m_CustomBindingClasses[customType] = classID;
}

IAnimationBinding* GenericBindingCache::GetCustomBinding(int32_t customType) const
{
    return customType >= 0 && customType < kCustomBindingSlots ? m_CustomBindings[customType] : nullptr;
}

// Curves already bound hold values copied out of the tables, never pointers to them, so they do
// not depend on the freed blocks. The pointer array and its capacity stay for reuse.
void GenericBindingCache::ClearScriptTables()
{
    for (int32_t i = 0; i < m_ScriptTableCount; ++i)
        FreeTable(m_ScriptTables[i]);
    m_ScriptTableCount = 0;
}

int32_t GenericBindingCache::BindCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !IsNativeClassInRange(binding.classID))
        return kBindRefused;
    // Tested before the class rules, so a custom type also works on a MonoBehaviour. The special
    // classes below must likewise be taken out before BindNativeField, which looks the class up as
    // a component.
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, bound);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptField(binding, *gameObject, false, bound);
    // Answers with a value type but writes nothing to bound, which is one reason the caller must
    // clear it beforehand.
    if (binding.classID == kClassAnimator)
        return kBindFloat;
    if (binding.classID != kClassGameObject)
        return BindNativeField(binding, *gameObject, bound);
    // The active flag of a game object below the root; never the root's own,
    // so an animation cannot deactivate the object playing it.
    if (binding.attribute == m_IsActiveHash && binding.path != 0)
    {
        bound.targetPtr = nullptr;
        bound.bindType = kBindGameObjectActive;
        bound.targetObject = gameObject;
        return kBindBool;
    }
    return kBindRefused;
}

int32_t GenericBindingCache::BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !IsNativeClassInRange(binding.classID))
        return kBindRefused;
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, bound);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptField(binding, *gameObject, true, bound);
    // Native tables never contain reference entries, so there is nothing to look up for other
    // classes.
    return kBindRefused;
}

int32_t GenericBindingCache::BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound)
{
    if (binding.customType >= kCustomBindingSlots)
        return kBindRefused;
    Component* target = binding.classID == kClassMonoBehaviour
                            ? gameObject.QueryComponentWithScript(kClassMonoBehaviour, BindingScript(binding))
                            : gameObject.QueryComponent(binding.classID);
    IAnimationBinding* handler = m_CustomBindings[binding.customType];
    // The component found may be of a derived class, so its actual class is tested: a handler
    // registered for a base class accepts it, one registered for an unrelated class does not.
    if (target == nullptr || handler == nullptr ||
        !IsDerivedFrom(target->GetClassID(), m_CustomBindingClasses[binding.customType]))
        return kBindRefused;
    // Built in a local so that a refusal by the handler leaves bound untouched. The custom type
    // doubles as the bind type: 21, for example, falls to the default branch of the float
    // accessors, which calls the handler.
    BoundCurve prepared;
    prepared.targetPtr = nullptr;
    prepared.bindType = binding.customType;
    prepared.customBinding = handler;
    prepared.targetObject = target;
    const int32_t result = handler->BindCurve(*target, binding, prepared.attribute);
    if (result == kBindRefused)
        return kBindRefused;
    bound = prepared;
    return result;
}

int32_t GenericBindingCache::BindScriptField(const GenericBinding& binding, GameObject& gameObject, bool pptrCurve,
                                             BoundCurve& bound)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        gameObject.QueryComponentWithScript(kClassMonoBehaviour, BindingScript(binding)));
    ScriptingObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        bound.bindType = kUnboundCurve;
        return kBindRefused;
    }
    ScriptingClass* scriptClass = ScriptingObjectGetClass(instance);
    BindableFieldTable* table = nullptr;
    // Matched by class pointer, which is why these tables cannot outlive a reload: an old pointer
    // could equal the address of a new class.
    for (int32_t i = 0; i < m_ScriptTableCount && table == nullptr; ++i)
    {
        if (m_ScriptTables[i]->scriptClass == scriptClass)
            table = m_ScriptTables[i];
    }
    if (table == nullptr)
    {
        // Capacity goes 8, 16, 32 and so on. Growing moves only the array of pointers; the tables
        // stay where they are.
        if (m_ScriptTableCount == m_ScriptTableCapacity)
        {
            const int32_t capacity = m_ScriptTableCapacity == 0 ? 8 : m_ScriptTableCapacity * 2;
            m_ScriptTables = static_cast<BindableFieldTable**>(
                TAVIX_REALLOC(kMemAnimation, m_ScriptTables, size_t(capacity) * sizeof(BindableFieldTable*)));
            m_ScriptTableCapacity = capacity;
        }
        table = BuildTable(*behaviour, scriptClass, binding.classID);
        ++m_BuiltTableCount;
        m_ScriptTables[m_ScriptTableCount++] = table;
    }
    // Offsets count from the script instance, but the target object is the behaviour, since
    // SetBoundInstanceID needs it to get back to the instance.
    return BindFromTable(*table, binding, *behaviour, reinterpret_cast<uint8_t*>(instance), pptrCurve, bound);
}

int32_t GenericBindingCache::BindNativeField(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound)
{
    Component* component = gameObject.QueryComponent(binding.classID);
    if (component == nullptr)
        return kBindRefused;
    // Keyed by the component's own class, not the curve's (which may be a
    // base class): offsets of one derived class must never be applied to
    // another.
    const ClassID componentClass = component->GetClassID();
    // The curve's class was checked by BindCurve, but this ID is the one used as an index.
    if (!IsNativeClassInRange(componentClass))
        return kBindRefused;
    BindableFieldTable*& table = m_NativeTables[componentClass];
    if (table == nullptr)
    {
        table = BuildTable(*component, nullptr, binding.classID);
        ++m_BuiltTableCount;
    }
    // The tree was generated through an Object reference, so the component is converted to Object
    // before its address becomes the base of the offsets.
    Object& object = *component;
    return BindFromTable(*table, binding, object, reinterpret_cast<uint8_t*>(&object), false, bound);
}

// ---- Value access ----

float GetBoundFloatValueSlow(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
        case kBindFloatField:
            return *static_cast<const float*>(bound.targetPtr);
        case kBindBoolField:
            return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBindGameObjectActive:
            return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        default:
            return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundFloatValueSlow(const BoundCurve& bound, float value)
{
    // NaN fails both comparisons and so counts as off, as do 0.0005 and exactly 0.001f; -0.5
    // counts as on.
    const bool flag = value > 0.001f || value < -0.001f;
    switch (bound.bindType)
    {
        case kUnboundCurve:
            return false;
        case kBindFloatField:
        {
            float& target = *static_cast<float*>(bound.targetPtr);
            const bool changed = !(target == value);
            target = value;
            return changed;
        }
        case kBindBoolField:
        {
            uint8_t& target = *static_cast<uint8_t*>(bound.targetPtr);
            const uint8_t stored = flag ? 1 : 0;
            // Compares the stored byte, so a 2 overwritten by 1 is reported as a change although
            // both read as true.
            const bool changed = target != stored;
            target = stored;
            return changed;
        }
        case kBindGameObjectActive:
            static_cast<GameObject*>(bound.targetObject)->SetActive(flag);
            return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

int32_t GetBoundInstanceID(const BoundCurve& bound)
{
    // The slot holds a pointer to a script wrapper, so the ID is asked of the wrapper, not read
    // from the field.
    if (bound.bindType == kBindScriptObjectReference)
        return ScriptingObjectGetInstanceID(*static_cast<ScriptingObject* const*>(bound.targetPtr));
    if (bound.bindType == kUnboundCurve || bound.customBinding == nullptr)
        return kInstanceIDNone;
    return bound.customBinding->GetPPtrValue(bound);
}

bool SetBoundInstanceID(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.bindType == kBindScriptObjectReference)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(bound.targetObject);
        // Fetched again on each write, because the behaviour may have lost its instance since
        // binding and targetPtr points inside that instance.
        ScriptingObject* instance = behaviour->GetInstance();
        if (instance == nullptr)
            return false;
        // For this kind bound.attribute is the class ID that BindFromTable put there, not a hash.
        // An ID that resolves to no object skips the class test and goes on as null.
        Object* object = InstanceIDToObject(instanceID);
        // A reference of another class would break the field's type.
        if (object != nullptr && !IsDerivedFrom(object->GetClassID(), ClassID(bound.attribute)))
            return false;
        ScriptingObject* wrapper = GetOrCreateScriptingWrapper(object);
        ScriptingObject** slot = static_cast<ScriptingObject**>(bound.targetPtr);
        // Must be compared before the store, which overwrites the old reference.
        const bool changed = *slot != wrapper;
        ScriptingObjectStoreReference(instance, slot, wrapper);
        return changed;
    }
    if (bound.bindType != kUnboundCurve && bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, instanceID);
    return false;
}

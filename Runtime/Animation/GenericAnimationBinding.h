#pragma once
// Binding animation curves to the properties of game objects. A curve names
// what it animates by a GenericBinding (ModuleInterfaces.h): the hashed path
// of a transform below the animated root, a hashed attribute, the class of
// the component, an optional script and a custom binding kind. Binding it on
// a transform gives a BoundCurve: the address of the value, or the custom
// binding (IAnimationBinding) that reaches it, which the value accessors
// below read and write.
//
// Native and script fields are found through bindable field tables, built
// once per native class and once per script class from the type tree of the
// first object bound (byte offsets of float, bool and boolean-flagged UInt8
// fields; object-reference fields of scripts), and shared by every later
// object of the class: later binds allocate nothing. Custom bindings are
// registered per custom type (21-25) by the classes that own them.
//
// Curve identities come from files: a class ID outside 0-326 or a custom
// type above 25 binds nothing. Binding never logs; what cannot be bound
// stays unbound (bind type 0, result -1) and every accessor skips it.
//
// Threads: main thread only, no locks; job threads never see the cache.

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

class GameObject;
class Transform;
struct BindableFieldTable;

// BoundCurve::bindType values.
enum BoundCurveType : uint32_t
{
    kUnboundCurve = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloatField = 5,
    kBindBoolField = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kFirstCustomBinding = 21,
};

class GenericBindingCache
{
public:
    enum
    {
        kNativeClassSlots = 327,
        kCustomBindingSlots = 26,
    };

    GenericBindingCache();
    ~GenericBindingCache();
    GenericBindingCache(const GenericBindingCache&) = delete;
    GenericBindingCache& operator=(const GenericBindingCache&) = delete;

    // The binding serves custom type customType on components of the class
    // from now on (a later registration replaces it); the caller keeps
    // ownership. Types outside 0-25 are ignored.
    void RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t customType) const;

    // Binds a float curve on the transform's game object; the caller clears
    // the bound curve's target and type first. The value type: 100001 bool,
    // 100002 float (every Animator curve, left unbound), a custom binding's
    // own code, -1 when nothing was bound.
    int32_t BindCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    // Binds an object-reference curve: custom and script fields only; the
    // referenced class ID, or -1.
    int32_t BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Frees every script class's table; they are built again when next bound
    // (assemblies reloaded: the classes they name are gone).
    void ClearScriptTables();

    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }
    // How many tables were built since start-up (each one generated a type tree).
    int32_t GetBuiltTableCount() const { return m_BuiltTableCount; }

private:
    int32_t BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound);
    int32_t BindScriptField(const GenericBinding& binding, GameObject& gameObject, bool pptrCurve, BoundCurve& bound);
    int32_t BindNativeField(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound);

    uint32_t m_IsActiveHash;
    int32_t m_BuiltTableCount;
    BindableFieldTable* m_NativeTables[kNativeClassSlots];
    BindableFieldTable** m_ScriptTables;
    int32_t m_ScriptTableCount;
    int32_t m_ScriptTableCapacity;
    IAnimationBinding* m_CustomBindings[kCustomBindingSlots];
    // The class each custom binding was registered for: a curve pairing a
    // custom type with another class is refused, since the binding takes its
    // target for an object of its own class.
    int32_t m_CustomBindingClasses[kCustomBindingSlots];
};

// The one cache, created at run-time initialisation and destroyed at its
// clean-up; null outside.
GenericBindingCache* GetGenericBindingCachePtr();
GenericBindingCache& GetGenericBindingCache();

// ---- Value access ----
// Kinds 5, 6 and 9 read and write the value at the target address, kind 7
// the target game object's own active flag, custom kinds go through their
// binding; unbound curves read 0 and write nothing.

float GetBoundFloatValueSlow(const BoundCurve& bound);
bool SetBoundFloatValueSlow(const BoundCurve& bound, float value);

// The curve's current value.
inline float GetBoundFloatValue(const BoundCurve& bound)
{
    if (bound.bindType == kBindFloatField)
        return *static_cast<const float*>(bound.targetPtr);
    return GetBoundFloatValueSlow(bound);
}
// Writes the value: a bool field stores whether |value| > 0.001, the active
// flag activates or deactivates the game object. True when a directly
// written field changed (a NaN always counts as a change); false for the
// active flag and custom kinds.
inline bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    if (bound.bindType == kBindFloatField)
    {
        float& target = *static_cast<float*>(bound.targetPtr);
        const bool changed = !(target == value);
        target = value;
        return changed;
    }
    return SetBoundFloatValueSlow(bound, value);
}

// An object-reference curve's value: the instance ID of the referenced
// object, 0 for none.
int32_t GetBoundInstanceID(const BoundCurve& bound);
// Writes an object reference: for a script field the object's script
// wrapper, stored through the runtime's write barrier (0 or a missing
// object stores null; an object of another class than the field's is
// refused). True when a directly written reference changed.
bool SetBoundInstanceID(const BoundCurve& bound, int32_t instanceID);

#pragma once
// What the transfer kinds of script fields share for values that do not lie
// in place: the native value behind each wrapped kind, the copy of a read
// native value into its managed object, and the wrapper a stored or
// remapped reference names.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/GUIStyleData.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Mono/ScriptFieldKinds.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

// The native value a wrapped kind's managed object owns.
template<ScriptFieldKind kKind> struct WrappedNative;
template<> struct WrappedNative<kScriptFieldAnimationCurve> { typedef AnimationCurve Type; };
template<> struct WrappedNative<kScriptFieldGradient> { typedef GradientNEW Type; };
template<> struct WrappedNative<kScriptFieldRectOffset> { typedef RectOffset Type; };
// The GUI module's GUIStyle derives from it and adds no stored member.
template<> struct WrappedNative<kScriptFieldGUIStyle> { typedef GUIStyleData Type; };

// The managed object in the slot keeps its identity and receives the
// value; a null slot gets a new object (its constructor makes the native
// value), which store puts into the slot. Returns the object (null when none
// could be made).
template<class Native, class Store>
ScriptingObject* CopyIntoManagedWrapper(ScriptingObject* current, ScriptingClass* klass, const Native& value,
                                        Store store)
{
    ScriptingObject* object = current;
    if (object == nullptr)
    {
        object = ScriptingObjectNew(klass);
        ScriptingInvokeDefaultConstructor(object);
        if (object == nullptr)
            return nullptr;
        store(object);
    }
    if (Native* native = static_cast<Native*>(ScriptingObjectGetNativeHandle(object)))
        *native = value;
    return object;
}

// After a read or remap rebuilt a managed GUIStyle: its
// "InternalOnAfterDeserialize" (an instance method of the class the GUI
// module reports, any parameters, bases searched) without arguments;
// nothing when the method or the module is missing or the style is null.
void InvokeInternalOnAfterDeserialize(ScriptingObject* style);
// The same after a wrapped value of the kind was read: only GUIStyle has it.
template<ScriptFieldKind kKind>
void AfterWrappedValueRead(ScriptingObject* object)
{
    if constexpr (kKind == kScriptFieldGUIStyle)
        InvokeInternalOnAfterDeserialize(object);
    else
        (void)object;
}

// The wrapper of the object a stored reference names when it is of the
// expected class (a field's or element's), else null: a reference never
// lands in a field that cannot hold it.
ScriptingObject* GetScriptFieldReferenceWrapper(int32_t instanceID, uint32_t transferFlags, ScriptingClass* expected);

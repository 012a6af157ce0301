#pragma once
// The script runtime's handles as the engine names them. Everything that
// touches managed code goes through the Scripting* operations of this area
// (ScriptingClasses.h, ScriptingMethods.h, ScriptingFields.h,
// ScriptingObjects.h, ScriptingStrings.h, ScriptingGC.h, ScriptingThreads.h,
// ScriptingInvocation.h); only they include the runtime's own headers.
//
// A null handle means "none". Managed objects start with a 16-byte header
// (class, monitor); a boxed value lies at offset 16; array elements start at
// offset 32. Engine wrapper objects keep the instance ID at offset 16 and the
// native object's address at offset 24; native-handle objects (managed
// classes owning a native record that is no engine object) keep the
// record's address at offset 16.
//
// Below this area the same handles travel as void* (ScriptingObjectPtr in
// Runtime/Scripting, ScriptingClassPtr in Runtime/GameObject).

#include <cstdint>

#include <mono/metadata/object.h>

typedef MonoImage ScriptingImage;
typedef MonoClass ScriptingClass;
typedef MonoMethod ScriptingMethod;
typedef MonoClassField ScriptingField;
typedef MonoType ScriptingType;
typedef MonoDomain ScriptingDomain;
typedef MonoThread ScriptingThread;
typedef MonoObject ScriptingObject;
typedef MonoString ScriptingString;
typedef MonoArray ScriptingArray;
typedef MonoException ScriptingException;
typedef MonoReflectionType ScriptingSystemType;

// System.Boolean as internal calls pass and return it: one byte, any nonzero
// value true.
typedef MonoBoolean ScriptingBool;

// A garbage-collector handle: the runtime issues 32-bit values, the engine
// keeps them in 64-bit slots.
typedef uint32_t ScriptingGCHandle;

// Offsets fixed by the runtime's object layout.
enum ScriptingObjectLayout : int32_t
{
    kScriptingObjectHeaderSize = 16,
    kScriptingArrayHeaderSize = 32,
    kScriptingWrapperInstanceIDOffset = 16,
    kScriptingWrapperCachedPtrOffset = 24,
    kScriptingNativeHandlePtrOffset = 16,
};

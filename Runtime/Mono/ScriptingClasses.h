#pragma once
// Script runtime access: classes, assembly images and runtime types.
//
// Thin wrappers over the runtime; a null class, image or type gives null,
// false or 0 unless a line says otherwise. Main thread, or a thread attached
// to the runtime (ScriptingThreads.h).

#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

// Looks the class up in the core library first, then in each loaded script
// assembly (the script manager's list, in order, skipping assemblies that
// failed to load). The assembly name is accepted for the callers' messages
// and plays no part in the search.
ScriptingClass* FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* className);
ScriptingClass* ScriptingClassFromNameInImage(ScriptingImage* image, const char* nameSpace, const char* className);
ScriptingImage* ScriptingGetCorlibImage();
ScriptingDomain* ScriptingGetDomain();

ScriptingImage* ScriptingClassGetImage(ScriptingClass* klass);
// UTF-8 texts owned by the runtime ("" for a null class).
const char* ScriptingClassGetName(ScriptingClass* klass);
const char* ScriptingClassGetNamespace(ScriptingClass* klass);
const char* ScriptingClassGetAssemblyName(ScriptingClass* klass);
ScriptingClass* ScriptingClassGetParent(ScriptingClass* klass);
// The enclosing class of a nested class, else null.
ScriptingClass* ScriptingClassGetDeclaringType(ScriptingClass* klass);
// Bytes of an instance, the 16-byte header included.
int32_t ScriptingClassGetInstanceSize(ScriptingClass* klass);
int32_t ScriptingClassGetArrayElementSize(ScriptingClass* arrayClass);
// The ECMA-335 type attribute flags.
uint32_t ScriptingClassGetFlags(ScriptingClass* klass);
bool ScriptingClassIsValueType(ScriptingClass* klass);
bool ScriptingClassIsAbstract(ScriptingClass* klass);
bool ScriptingClassIsInterface(ScriptingClass* klass);
bool ScriptingClassIsEnum(ScriptingClass* klass);
// A generic type definition (List`1 itself) / a constructed one (List<int>).
bool ScriptingClassIsGeneric(ScriptingClass* klass);
bool ScriptingClassIsInflated(ScriptingClass* klass);
// Steps from a generic type definition to its bases until the class is
// not one or is the stop class.
ScriptingClass* ScriptingClassFirstNonGenericAncestor(ScriptingClass* klass, ScriptingClass* stopClass);

// True when one of the class's custom attributes is of the attribute class,
// derives from it, or implements it when it is an interface.
bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass);
// Derives from (or is) the base, interfaces included.
bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base);
// The base lies on the class's chain of base classes, the class itself
// included; interfaces do not count.
bool ScriptingClassHasParent(ScriptingClass* klass, ScriptingClass* base);

ScriptingType* ScriptingClassGetType(ScriptingClass* klass);
ScriptingClass* ScriptingClassFromType(ScriptingType* type);
// The System.Type object of a class and back; null for null.
ScriptingSystemType* ScriptingClassGetSystemType(ScriptingClass* klass);
ScriptingClass* ScriptingClassFromSystemType(ScriptingSystemType* systemType);

// Reading the type a System.Type object stands for straight from the object,
// for per-call lookups: the runtime's API switches the thread's GC mode on
// every call, which costs more than the lookup itself. The layout (the
// vtable word of run-time type objects and the type pointer after the object
// header) is checked once against the API with a probe class; `vtable` is
// null when it does not match, and then nothing is read.
struct ScriptingSystemTypeLayout
{
    const void* vtable = nullptr;
};
ScriptingSystemTypeLayout ScriptingCheckSystemTypeLayout(ScriptingClass* probeClass);
// The type, or null for an object that is not a run-time type object (a
// user-made or emitted Type) or when the layout did not check.
inline ScriptingType* ScriptingSystemTypeReadType(ScriptingSystemType* systemType,
                                                  const ScriptingSystemTypeLayout& layout)
{
    const void* const* words = reinterpret_cast<const void* const*>(systemType);
    if (systemType == nullptr || layout.vtable == nullptr || words[0] != layout.vtable)
        return nullptr;
    return static_cast<ScriptingType*>(const_cast<void*>(words[2]));
}
ScriptingClass* ScriptingClassGetArrayClass(ScriptingClass* elementClass, int32_t rank);
// The type of the element class (arrays: element; enums: underlying type),
// null when the class is its own element class.
ScriptingType* ScriptingClassGetElementType(ScriptingClass* klass);

// ECMA-335 element type codes.
enum ScriptingTypeKind : int32_t
{
    kScriptingTypeVoid = 1,
    kScriptingTypeBoolean = 2,
    kScriptingTypeChar = 3,
    kScriptingTypeI1 = 4,
    kScriptingTypeU1 = 5,
    kScriptingTypeI2 = 6,
    kScriptingTypeU2 = 7,
    kScriptingTypeI4 = 8,
    kScriptingTypeU4 = 9,
    kScriptingTypeI8 = 10,
    kScriptingTypeU8 = 11,
    kScriptingTypeR4 = 12,
    kScriptingTypeR8 = 13,
    kScriptingTypeString = 14,
    kScriptingTypePointer = 15,
    kScriptingTypeByRef = 16,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeVar = 19,
    kScriptingTypeArray = 20,
    kScriptingTypeGenericInstance = 21,
    kScriptingTypeTypedByRef = 22,
    kScriptingTypeIntPtr = 24,
    kScriptingTypeUIntPtr = 25,
    kScriptingTypeFunctionPointer = 27,
    kScriptingTypeObject = 28,
    kScriptingTypeSZArray = 29,
    kScriptingTypeMVar = 30,
};

int32_t ScriptingTypeGetKind(ScriptingType* type);
// The class of a type; for array types the element class.
ScriptingClass* ScriptingTypeGetClass(ScriptingType* type);
// Storage of one value of the class inside an array: 1, 2, 4 or 8 for the
// primitive kinds, 8 for references and pointers, the instance size less the
// header for value types, the underlying type's size for enums, 0 for void,
// -1 for kinds without a size.
int32_t ScriptingTypeGetElementSize(ScriptingClass* klass);
// A heap copy of the type's full name; free it with ScriptingFree.
char* ScriptingTypeGetName(ScriptingType* type);
void ScriptingFree(void* runtimeMemory);

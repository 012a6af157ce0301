#pragma once
// Script runtime access: fields.
//
// Main thread, or a thread attached to the runtime.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"

// Appends every field the class declares (not inherited ones), static ones
// included, in the runtime's order.
void ScriptingClassCollectFields(ScriptingClass* klass, std::vector<ScriptingField*>& fields);
ScriptingField* ScriptingClassGetField(ScriptingClass* klass, const char* name);
const char* ScriptingFieldGetName(ScriptingField* field);
// The ECMA-335 field attribute flags.
uint32_t ScriptingFieldGetFlags(ScriptingField* field);
inline bool ScriptingFieldIsPublic(uint32_t fieldFlags) { return (fieldFlags & 0xf) == 6; }
ScriptingClass* ScriptingFieldGetParent(ScriptingField* field);
// Byte offset inside an instance, the 16-byte header included.
int32_t ScriptingFieldGetOffset(ScriptingField* field);
ScriptingType* ScriptingFieldGetType(ScriptingField* field);
// As ScriptingClassHasAttribute, for the field's custom attributes. The
// class argument is not used (the field knows its class).
bool ScriptingFieldHasAttribute(ScriptingClass* klass, ScriptingField* field, ScriptingClass* attributeClass);
// Appends the first constructor argument of each of the field's custom
// attributes of exactly that class, when it is a non-null string; read from
// the metadata, no attribute object is made.
void ScriptingFieldGetAttributeStrings(ScriptingField* field, ScriptingClass* attributeClass,
                                       std::vector<std::string>& strings);

// System.Collections.Generic.List`1 of the core library, in any instantiation.
bool ScriptingClassIsGenericList(ScriptingClass* klass);
// A generic list's element array (its second field); null for other classes.
ScriptingField* ScriptingListGetItemsField(ScriptingClass* klass);

// "Unsupported enum type '%s' used for field '%s' in class '%s'" filled with
// the enum's underlying type, the field and the field's class.
std::string FormatUnsupportedEnumFieldMessage(ScriptingField* field);

#include "Runtime/Mono/ScriptingFields.h"

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Utilities/StringUtilities.h"

void ScriptingClassCollectFields(ScriptingClass* klass, std::vector<ScriptingField*>& fields)
{
    if (klass == nullptr)
        return;
    void* iterator = nullptr;
    while (ScriptingField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

ScriptingField* ScriptingClassGetField(ScriptingClass* klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return mono_class_get_field_from_name(klass, name);
}

const char* ScriptingFieldGetName(ScriptingField* field) { return field != nullptr ? mono_field_get_name(field) : ""; }
uint32_t ScriptingFieldGetFlags(ScriptingField* field) { return field != nullptr ? mono_field_get_flags(field) : 0; }

ScriptingClass* ScriptingFieldGetParent(ScriptingField* field)
{
    return field != nullptr ? mono_field_get_parent(field) : nullptr;
}

int32_t ScriptingFieldGetOffset(ScriptingField* field)
{
    return field != nullptr ? int32_t(mono_field_get_offset(field)) : 0;
}

ScriptingType* ScriptingFieldGetType(ScriptingField* field)
{
    return field != nullptr ? mono_field_get_type(field) : nullptr;
}

bool ScriptingFieldHasAttribute(ScriptingClass*, ScriptingField* field, ScriptingClass* attributeClass)
{
    if (field == nullptr || attributeClass == nullptr)
        return false;
    return ScriptingAttributesHave(mono_custom_attrs_from_field(mono_field_get_parent(field), field), attributeClass);
}

bool ScriptingClassIsGenericList(ScriptingClass* klass)
{
    return klass != nullptr && std::strcmp(mono_class_get_name(klass), "List`1") == 0 &&
           mono_class_get_image(klass) == ScriptingGetCorlibImage();
}

ScriptingField* ScriptingListGetItemsField(ScriptingClass* klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

std::string FormatUnsupportedEnumFieldMessage(ScriptingField* field)
{
    ScriptingClass* enumClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    char* underlying = ScriptingTypeGetName(ScriptingClassGetElementType(enumClass));
    const std::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                             underlying != nullptr ? underlying : "", ScriptingFieldGetName(field),
                                             ScriptingClassGetName(ScriptingFieldGetParent(field)));
    ScriptingFree(underlying);
    return message;
}

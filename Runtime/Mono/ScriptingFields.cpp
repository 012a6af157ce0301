/*
 * Answers questions about script fields through Mono's metadata calls. The simple getters forward
 * one query each and turn a null field into a neutral value such as an empty string or 0, so a
 * failed lookup can be passed straight on. Attribute strings take a longer path: the constructor's
 * signature is checked first, then the first argument is decoded from the raw attribute blob and
 * copied out. The list helpers recognise the core library's list and find its element array by
 * position.
 */
#include "Runtime/Mono/ScriptingFields.h"

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Utilities/StringUtilities.h"

void ScriptingClassCollectFields(ScriptingClass* klass, std::vector<ScriptingField*>& fields)
{
    if (klass == nullptr)
        return;
    void* iterator = nullptr;
    // The iterator must start as null; the runtime keeps its place in it and returns null after
    // the last field. New entries go after what the vector already holds.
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

namespace
{
// A custom attribute's blob (0x0001, the fixed arguments, the named ones):
// its first argument as a SerString (a compressed length and UTF-8 bytes;
// 0xFF is null). False for a malformed or null string.
bool ReadFirstStringArgument(const uint8_t* data, uint32_t size, std::string& text)
{
    // The size test comes first so that data[0] to data[2] can be read. 0xFF has to be caught here
    // as the null marker, since it is not a length prefix.
    if (data == nullptr || size < 3 || data[0] != 1 || data[1] != 0 || data[2] == 0xFF)
        return false;
    uint32_t position = 2;
    uint32_t length;
    const uint8_t first = data[position];
    // The top bits of the first byte give the width of the length. For 01 00 03 41 62 63 the byte
    // 03 means length 3, the text starts at position 3, and the result is "Abc".
    if ((first & 0x80) == 0)
    {
        length = first;
        position += 1;
    }
    else if ((first & 0xC0) == 0x80 && size >= position + 2)
    {
        // Two-byte form, high bits first: 81 02 gives (1 << 8) | 2 = 258.
        length = (uint32_t(first & 0x3F) << 8) | data[position + 1];
        position += 2;
    }
    else if ((first & 0xE0) == 0xC0 && size >= position + 4)
    {
        // Four-byte form, holding 29 bits: C0 00 40 00 gives 16384.
        length = (uint32_t(first & 0x1F) << 24) | (uint32_t(data[position + 1]) << 16) |
                 (uint32_t(data[position + 2]) << 8) | data[position + 3];
        position += 4;
    }
    else
        return false;
    // Position never exceeds size here, so the subtraction cannot wrap; adding length to position
    // instead could overflow for a large length.
    if (length > size - position)
        return false;
    text.assign(reinterpret_cast<const char*>(data + position), length);
    return true;
}

// Guards the blob reader, because the blob carries no type for its fixed arguments. An integer
// argument 3, stored as 03 00 00 00, would otherwise pass as a string of three zero bytes.
bool FirstParameterIsString(MonoMethod* constructor)
{
    MonoMethodSignature* signature = mono_method_signature(constructor);
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return false;
    void* iterator = nullptr;
    MonoType* first = mono_signature_get_params(signature, &iterator);
    return first != nullptr && mono_type_get_type(first) == MONO_TYPE_STRING;
}
}

void ScriptingFieldGetAttributeStrings(ScriptingField* field, ScriptingClass* attributeClass,
                                       std::vector<std::string>& strings)
{
    if (field == nullptr || attributeClass == nullptr)
        return;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(mono_field_get_parent(field), field);
    if (attributes == nullptr)
        return;
    for (int i = 0; i < attributes->num_attrs; ++i)
    {
        const MonoCustomAttrEntry& entry = attributes->attrs[i];
        // Compares the constructor's class by identity, so an attribute derived from
        // attributeClass is skipped.
        if (entry.ctor == nullptr || mono_method_get_class(entry.ctor) != attributeClass ||
            !FirstParameterIsString(entry.ctor))
            continue;
        std::string text;
        if (ReadFirstStringArgument(entry.data, entry.data_size, text))
            strings.push_back(std::move(text));
    }
    // The entries belong to this block, so it is released only after the loop; the collected
    // strings are copies and outlive it.
    mono_custom_attrs_free(attributes);
}

bool ScriptingClassIsGenericList(ScriptingClass* klass)
{
    // Every instantiation reports the same name, with `1 for its one type parameter. The image
    // test keeps out a class of that name declared in another assembly.
    return klass != nullptr && std::strcmp(mono_class_get_name(klass), "List`1") == 0 &&
           mono_class_get_image(klass) == ScriptingGetCorlibImage();
}

ScriptingField* ScriptingListGetItemsField(ScriptingClass* klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    // This call only moves the iterator past the first field; the next one returns the second. The
    // result therefore depends on the order in which the core library declares the list's fields.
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
    // The message already holds its own copy of the name, so the buffer can go; freeing it earlier
    // would leave the formatting with a dangling pointer.
    ScriptingFree(underlying);
    return message;
}

/*
 * Answers questions about managed classes, images and types by passing them to the Mono API, with
 * a null class, image or type caught first so that a failed lookup can be handed on. A name search
 * goes through the core library and then the script manager's images, and the class it yields can
 * be inspected or turned into a type or a System.Type object. Where the API gives no direct answer
 * the code works it out: generic definitions are recognised from a metadata table, array element
 * sizes from the kind of the type. Nothing is cached here.
 */
#include "Runtime/Mono/ScriptingClasses.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-publib.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMetadata.h"


ScriptingClass* FindScriptingClass(const char*, const char* nameSpace, const char* className)
{
    // The core library wins over the script assemblies, so a script class that reuses a full name
    // from it is not reached through this function. This step also works while there is no script
    // manager.
    if (ScriptingClass* klass = ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), nameSpace, className))
        return klass;
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (ScriptingImage* image : manager->GetAssemblyImages())
    {
        // A null entry in the list is passed over, because the lookup gives null for a null image.
        // If two images hold the same full name, the earlier one is returned.
        if (ScriptingClass* klass = ScriptingClassFromNameInImage(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

ScriptingClass* ScriptingClassFromNameInImage(ScriptingImage* image, const char* nameSpace, const char* className)
{
    if (image == nullptr || nameSpace == nullptr || className == nullptr)
        return nullptr;
    return mono_class_from_name(image, nameSpace, className);
}

ScriptingImage* ScriptingGetCorlibImage() { return mono_get_corlib(); }
ScriptingDomain* ScriptingGetDomain() { return mono_domain_get(); }

ScriptingImage* ScriptingClassGetImage(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_get_image(klass) : nullptr;
}

const char* ScriptingClassGetName(ScriptingClass* klass) { return klass != nullptr ? mono_class_get_name(klass) : ""; }

const char* ScriptingClassGetNamespace(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_get_namespace(klass) : "";
}

const char* ScriptingClassGetAssemblyName(ScriptingClass* klass)
{
    ScriptingImage* image = ScriptingClassGetImage(klass);
    return image != nullptr ? mono_image_get_name(image) : "";
}

ScriptingClass* ScriptingClassGetParent(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

ScriptingClass* ScriptingClassGetDeclaringType(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_get_nesting_type(klass) : nullptr;
}

int32_t ScriptingClassGetInstanceSize(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_instance_size(klass) : 0;
}

int32_t ScriptingClassGetArrayElementSize(ScriptingClass* arrayClass)
{
    return arrayClass != nullptr ? mono_array_element_size(arrayClass) : 0;
}

uint32_t ScriptingClassGetFlags(ScriptingClass* klass) { return klass != nullptr ? mono_class_get_flags(klass) : 0; }
bool ScriptingClassIsValueType(ScriptingClass* klass) { return klass != nullptr && mono_class_is_valuetype(klass); }

bool ScriptingClassIsAbstract(ScriptingClass* klass)
{
    // Interfaces and static C# classes carry the abstract flag in metadata too, so this is true
    // for them as well. A null class has flags 0 and gives false.
    return (ScriptingClassGetFlags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

bool ScriptingClassIsInterface(ScriptingClass* klass)
{
    return (ScriptingClassGetFlags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

bool ScriptingClassIsEnum(ScriptingClass* klass) { return klass != nullptr && mono_class_is_enum(klass); }

bool ScriptingClassIsInflated(ScriptingClass* klass)
{
    // List<int> has the generic instance kind, while the definition of List has the kind of an
    // ordinary class.
    return klass != nullptr && mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

bool ScriptingClassIsGeneric(ScriptingClass* klass)
{
    // A constructed class shares its definition's token; only the definition
    // itself is generic here.
    if (klass == nullptr || ScriptingClassIsInflated(klass))
        return false;
    return ScriptingDefinitionHasGenericParameters(mono_class_get_image(klass), mono_class_get_type_token(klass));
}

ScriptingClass* ScriptingClassFirstNonGenericAncestor(ScriptingClass* klass, ScriptingClass* stopClass)
{
    // Only definitions are stepped over. A constructed base such as Base<T> is not one, so the
    // walk ends there. The result is null when the chain runs out.
    while (klass != nullptr && klass != stopClass && ScriptingClassIsGeneric(klass))
        klass = mono_class_get_parent(klass);
    return klass;
}

bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass)
{
    if (klass == nullptr || attributeClass == nullptr)
        return false;
    return ScriptingAttributesHave(mono_custom_attrs_from_class(klass), attributeClass);
}

bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    // The last argument makes the runtime count implemented interfaces as well as base classes.
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, true);
}

bool ScriptingClassHasParent(ScriptingClass* klass, ScriptingClass* base)
{
    if (base == nullptr)
        return false;
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // Classes are compared by pointer, so a generic definition is not found from a class that
        // derives from one of its constructed forms.
        if (klass == base)
            return true;
    }
    return false;
}

ScriptingType* ScriptingClassGetType(ScriptingClass* klass)
{
    return klass != nullptr ? mono_class_get_type(klass) : nullptr;
}

ScriptingClass* ScriptingClassFromType(ScriptingType* type)
{
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

ScriptingSystemType* ScriptingClassGetSystemType(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The object belongs to the current domain of the calling thread.
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

ScriptingClass* ScriptingClassFromSystemType(ScriptingSystemType* systemType)
{
    if (systemType == nullptr)
        return nullptr;
    return mono_class_from_mono_type(mono_reflection_type_get_type(systemType));
}

ScriptingSystemTypeLayout ScriptingCheckSystemTypeLayout(ScriptingClass* probeClass)
{
    ScriptingSystemTypeLayout layout;
    ScriptingSystemType* probe = ScriptingClassGetSystemType(probeClass);
    if (probe == nullptr)
        return layout;
    // Header (vtable, sync word), then the type pointer.
    const void* const* words = reinterpret_cast<const void* const*>(probe);
    // With 8-byte words, word 2 lies at byte 16, right behind the header. It must agree both with
    // the type the API reads from the object and with the type of the probe class. Only then is
    // the vtable kept, which ScriptingSystemTypeReadType compares with an object's first word
    // before it reads word 2.
    if (words[2] == mono_reflection_type_get_type(probe) && words[2] == mono_class_get_type(probeClass))
        layout.vtable = words[0];
    return layout;
}

ScriptingClass* ScriptingClassGetArrayClass(ScriptingClass* elementClass, int32_t rank)
{
    // The rank is checked before the cast to unsigned, where -1 would turn into 4294967295.
    if (elementClass == nullptr || rank < 1)
        return nullptr;
    return mono_array_class_get(elementClass, uint32_t(rank));
}

ScriptingType* ScriptingClassGetElementType(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingClass* element = mono_class_get_element_class(klass);
    // For int[][] this is the type of int[], one level down. An ordinary class such as String is
    // its own element class and gives null.
    return element != nullptr && element != klass ? mono_class_get_type(element) : nullptr;
}

int32_t ScriptingTypeGetKind(ScriptingType* type) { return type != nullptr ? mono_type_get_type(type) : 0; }

ScriptingClass* ScriptingTypeGetClass(ScriptingType* type)
{
    if (type == nullptr)
        return nullptr;
    ScriptingClass* klass = mono_class_from_mono_type(type);
    const int32_t kind = mono_type_get_type(type);
    // Only one array level is removed: int[] gives Int32 and int[][] gives int[]. Other types,
    // such as List<int>, come back as their own class.
    if (klass != nullptr && (kind == MONO_TYPE_ARRAY || kind == MONO_TYPE_SZARRAY))
        return mono_class_get_element_class(klass);
    return klass;
}

int32_t ScriptingTypeGetElementSize(ScriptingClass* klass)
{
    if (klass == nullptr)
        return -1;
    MonoType* type = mono_class_get_type(klass);
    if (mono_type_is_byref(type))
        return -1;
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_VOID:
        return 0;
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_I1:
    case MONO_TYPE_U1:
        return 1;
    case MONO_TYPE_CHAR:
    case MONO_TYPE_I2:
    case MONO_TYPE_U2:
        return 2;
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_R4:
        return 4;
    case MONO_TYPE_I8:
    case MONO_TYPE_U8:
    case MONO_TYPE_R8:
    // From here to the arrays the value is a reference or pointer, and its 8 bytes hold for a
    // 64-bit process.
    case MONO_TYPE_I:
    case MONO_TYPE_U:
    case MONO_TYPE_PTR:
    case MONO_TYPE_FNPTR:
    case MONO_TYPE_STRING:
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_SZARRAY:
        return 8;
    case MONO_TYPE_VALUETYPE:
        // An enum has the kind of a value type, so it is picked out first and measured by its
        // underlying type: one based on byte gives 1. That type is a primitive integer, so the
        // recursion goes one level deep.
        if (mono_class_is_enum(klass))
            return ScriptingTypeGetElementSize(mono_class_from_mono_type(mono_class_enum_basetype(klass)));
        // The instance size counts the object header, which values stored inline in an array do
        // not have. A struct of three floats has an instance size of 28, and 28 - 16 gives 12.
        return mono_class_instance_size(klass) - kScriptingObjectHeaderSize;
    case MONO_TYPE_GENERICINST:
        // Constructed structs and classes share this kind. KeyValuePair<int, int> is stored inline
        // in 24 - 16 = 8 bytes, while List<int> is stored as a reference.
        if (mono_class_is_valuetype(klass))
            return mono_class_instance_size(klass) - kScriptingObjectHeaderSize;
        return 8;
    default:
        // Generic parameters, typed references and kinds above 30.
        return -1;
    }
}

char* ScriptingTypeGetName(ScriptingType* type) { return type != nullptr ? mono_type_get_name(type) : nullptr; }
// Memory handed out by the runtime goes back through the runtime's own allocator, not through free
// or delete.
void ScriptingFree(void* runtimeMemory) { mono_free(runtimeMemory); }

bool ScriptingDefinitionHasGenericParameters(ScriptingImage* image, uint32_t token)
{
    // The GenericParam table is sorted by its owner column, a TypeOrMethodDef
    // coded index: row << 1 for a type, (row << 1) | 1 for a method.
    uint32_t owner = 0;
    // The top byte of a token names the table, the lower 24 bits the row. Type token 0x02000005
    // gives owner 10 and method token 0x06000005 gives owner 11.
    if ((token & 0xff000000u) == MONO_TOKEN_TYPE_DEF)
        owner = (token & 0x00ffffffu) << 1;
    else if ((token & 0xff000000u) == MONO_TOKEN_METHOD_DEF)
        owner = ((token & 0x00ffffffu) << 1) | 1u;
    else
        return false;
    const MonoTableInfo* table = image != nullptr ? mono_image_get_table_info(image, MONO_TABLE_GENERICPARAM) : nullptr;
    const int rows = table != nullptr ? mono_table_info_get_rows(table) : 0;
    int low = 0, high = rows;
    // Finds the first row whose owner is not below the wanted one. With owners 4, 10, 10, 14 a
    // search for 10 ends at row 1, a match, and a search for 11 ends at row 3, whose owner 14
    // differs.
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (mono_metadata_decode_row_col(table, middle, MONO_GENERICPARAM_OWNER) < owner)
            low = middle + 1;
        else
            high = middle;
    }
    // low equals rows when the table is missing or empty or when every owner is smaller, so the
    // bound is tested before the row is decoded.
    return low < rows && mono_metadata_decode_row_col(table, low, MONO_GENERICPARAM_OWNER) == owner;
}

bool ScriptingAttributesHave(MonoCustomAttrInfo* attributes, ScriptingClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    // The list is used up here: it is freed whatever the answer, so the caller must not touch it
    // afterwards.
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

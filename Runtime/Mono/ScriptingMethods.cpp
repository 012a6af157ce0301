/*
 * Looks up methods of Mono classes by name and answers questions about a single method through
 * Mono's metadata calls. Both searches climb from a class towards its bases and hand each class to
 * FindInClass, which returns the first method that Matches accepts. Parameter count, parameter
 * types and return type are read from the signature, so a method without a loadable signature
 * gives -1 or null there. The methods returned are Mono's own pointers, not copies.
 */
#include "Runtime/Mono/ScriptingMethods.h"

#include <cstring>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/ScriptingMetadata.h"

namespace
{
// Null both for a null method and for a signature Mono cannot load, so callers need only one test.
MonoMethodSignature* Signature(ScriptingMethod* method)
{
    return method != nullptr ? mono_method_signature(method) : nullptr;
}

// The method must not be null; callers check that first.
bool IsStatic(ScriptingMethod* method)
{
    uint32_t implementationFlags = 0;
    return (mono_method_get_flags(method, &implementationFlags) & MONO_METHOD_ATTR_STATIC) != 0;
}

bool Matches(ScriptingMethod* method, const char* name, int32_t parameterCount, int32_t flags)
{
    if (std::strcmp(mono_method_get_name(method), name) != 0)
        return false;
    // A generic method definition is only callable in an inflated form.
    if (ScriptingMethodIsGenericDefinition(method))
        return false;
    // A count of -1 means no signature. Such a method is refused even when the caller accepts any
    // count, because the comparison with parameterCount is skipped then.
    const int32_t count = ScriptingMethodGetParamCount(method);
    if (count < 0 || (parameterCount != -1 && parameterCount != count))
        return false;
    if ((flags & kScriptingMethodStaticOnly) && !IsStatic(method))
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && IsStatic(method))
        return false;
    // Narrows a search for any count to methods without parameters; combined with a parameterCount
    // of 2, for example, nothing can match.
    if ((flags & kScriptingMethodParameterless) && count != 0)
        return false;
    return true;
}

ScriptingMethod* FindInClass(ScriptingClass* klass, const char* name, int32_t parameterCount, int32_t flags)
{
    // Mono keeps its position in the iterator, which must start as null. Among overloads that
    // pass, the first in Mono's order wins.
    void* iterator = nullptr;
    while (ScriptingMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (Matches(method, name, parameterCount, flags))
            return method;
    }
    return nullptr;
}
}

ScriptingMethod* ScriptingFindMethodInHierarchy(ScriptingClass* klass, const char* name, int32_t parameterCount,
                                                int32_t flags)
{
    if (name == nullptr)
        return nullptr;
    // A class is searched completely before its base. An overload that fails the tests does not
    // end the climb: asked for one parameter, a class with F() whose base has F(int) yields the
    // base's method.
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        if (ScriptingMethod* method = FindInClass(klass, name, parameterCount, flags))
            return method;
        // Tested after the search, so the starting class is looked at in any case.
        if (flags & kScriptingMethodThisClassOnly)
            break;
    }
    return nullptr;
}

ScriptingMethod* ScriptingFindMethodUpToClass(const char* name, ScriptingClass* klass, ScriptingClass* stopClass)
{
    if (name == nullptr)
        return nullptr;
    // The stop class itself is not searched. If it is null or not among the bases, the climb runs
    // to the root.
    for (; klass != nullptr && klass != stopClass; klass = mono_class_get_parent(klass))
    {
        if (ScriptingMethod* method = FindInClass(klass, name, -1, kScriptingMethodThisClassOnly))
            return method;
    }
    return nullptr;
}

void ScriptingClassCollectMethods(ScriptingClass* klass, std::vector<ScriptingMethod*>& methods)
{
    if (klass == nullptr)
        return;
    // Appends without clearing the vector, and generic definitions are included, unlike in the
    // searches by name.
    void* iterator = nullptr;
    while (ScriptingMethod* method = mono_class_get_methods(klass, &iterator))
        methods.push_back(method);
}

ScriptingMethod* ScriptingObjectGetVirtualMethod(ScriptingObject* object, ScriptingMethod* method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    return mono_object_get_virtual_method(object, method);
}

const char* ScriptingMethodGetName(ScriptingMethod* method) { return method != nullptr ? mono_method_get_name(method) : ""; }

int32_t ScriptingMethodGetParamCount(ScriptingMethod* method)
{
    MonoMethodSignature* signature = Signature(method);
    return signature != nullptr ? int32_t(mono_signature_get_param_count(signature)) : -1;
}

ScriptingType* ScriptingMethodGetParamType(ScriptingMethod* method, int32_t index)
{
    MonoMethodSignature* signature = Signature(method);
    if (signature == nullptr || index < 0)
        return nullptr;
    // Parameters are reached only by stepping the iterator. For (int, string) and index 1, the
    // first pass moves i from 0 to 1 and the second returns string; an index of 2 runs off the end
    // to null.
    void* iterator = nullptr;
    int32_t i = 0;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
    {
        if (i++ == index)
            return type;
    }
    return nullptr;
}

ScriptingType* ScriptingMethodGetReturnType(ScriptingMethod* method)
{
    MonoMethodSignature* signature = Signature(method);
    return signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
}

ScriptingClass* ScriptingMethodGetClass(ScriptingMethod* method)
{
    return method != nullptr ? mono_method_get_class(method) : nullptr;
}

// False for a null method too, so false alone does not mean static.
bool ScriptingMethodIsInstance(ScriptingMethod* method) { return method != nullptr && !IsStatic(method); }

bool ScriptingMethodIsGenericDefinition(ScriptingMethod* method)
{
    return method != nullptr &&
           ScriptingDefinitionHasGenericParameters(mono_class_get_image(mono_method_get_class(method)),
                                                   mono_method_get_token(method));
}

bool ScriptingMethodHasAttribute(ScriptingMethod* method, ScriptingClass* attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    // The attribute list is handed over: ScriptingAttributesHave frees it and takes null as no
    // attributes.
    return ScriptingAttributesHave(mono_custom_attrs_from_method(method), attributeClass);
}

ScriptingMethod* ScriptingMethodFromHandle(void* runtimeMethodHandle)
{
    return static_cast<ScriptingMethod*>(runtimeMethodHandle);
}

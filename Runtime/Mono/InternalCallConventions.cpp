#include "Runtime/Mono/InternalCallConventions.h"

#include <cstring>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Mono/KeptAnswers.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

GameObject* GetComponentGameObjectOrRaise(ScriptingObject* self)
{
    Component* component = GetNativeSelf<Component>(self);
    if (component == nullptr)
        return nullptr;
    GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
        RaiseTavixException("The component is not attached to any game object!");
    return go;
}

ScriptingArray* CreateScriptingArrayFromBytes(ScriptingClass* elementClass, int32_t elementSize, const void* values,
                                              int32_t count)
{
    if (count < 0)
        count = 0;
    ScriptingArray* array = ScriptingArrayNew(elementClass, elementSize, count);
    if (array != nullptr && count > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, elementSize), values, size_t(count) * size_t(elementSize));
    return array;
}

ScriptingArray* CreateScriptingArrayOfWrappers(ScriptingClass* elementClass, Object* const* objects, int32_t count)
{
    if (count < 0)
        count = 0;
    ScriptingArray* array = ScriptingArrayNew(elementClass, int32_t(sizeof(ScriptingObject*)), count);
    FillScriptingArrayWithWrappers(array, objects, count);
    return array;
}

void FillScriptingArrayWithWrappers(ScriptingArray* array, Object* const* objects, int32_t count)
{
    const int32_t length = ScriptingArrayLength(array);
    for (int32_t i = 0; i < length; ++i)
        ScriptingArraySetObjectElement(array, i, i < count ? GetOrCreateScriptingWrapper(objects[i]) : nullptr);
}

// Scripts hand the same few list classes to the list natives every frame,
// and looking the fields up by name each time cost more than the call
// itself: the last few classes seen on the thread are kept (classes live as
// long as the runtime's domain).
bool GetScriptingListLayout(ScriptingClass* klass, ScriptingListLayout& layout)
{
    // Room for every list type one UI rebuild passes (vertex records, the
    // six channel lists, indices): fewer slots would evict each other.
    static thread_local KeptAnswers<ScriptingClass*, ScriptingListLayout, 16> s_Kept;
    if (const ScriptingListLayout* kept = s_Kept.Find(klass))
    {
        layout = *kept;
        return true;
    }
    if (!ScriptingClassIsGenericList(klass))
        return false;
    ScriptingField* itemsField = ScriptingClassGetField(klass, "_items");
    ScriptingField* sizeField = ScriptingClassGetField(klass, "_size");
    if (itemsField == nullptr || sizeField == nullptr)
        return false;
    ScriptingField* versionField = ScriptingClassGetField(klass, "_version");
    layout.klass = klass;
    layout.itemsOffset = ScriptingFieldGetOffset(itemsField);
    layout.sizeOffset = ScriptingFieldGetOffset(sizeField);
    layout.versionOffset = versionField != nullptr ? ScriptingFieldGetOffset(versionField) : -1;
    layout.itemClass = ScriptingTypeGetClass(ScriptingFieldGetType(itemsField));
    s_Kept.Keep(klass, layout);
    return true;
}

ScriptingClass* GetKeptArrayClass(ScriptingClass* elementClass)
{
    // Room for the element classes of one UI rebuild's lists (vertex
    // records, the six channels, indices) beside the query results.
    static thread_local KeptAnswers<ScriptingClass*, ScriptingClass*, 8> s_Kept;
    if (elementClass == nullptr)
        return nullptr;
    if (ScriptingClass* const* kept = s_Kept.Find(elementClass))
        return *kept;
    ScriptingClass* arrayClass = ScriptingClassGetArrayClass(elementClass, 1);
    if (arrayClass == nullptr)
        return nullptr;
    return s_Kept.Keep(elementClass, arrayClass);
}

ScriptingListItems GetScriptingListItems(ScriptingObject* list)
{
    if (list == nullptr)
        return {nullptr, 0};
    ScriptingListLayout layout;
    if (!GetScriptingListLayout(ScriptingObjectGetClass(list), layout))
        return {nullptr, 0};
    const uint8_t* base = reinterpret_cast<const uint8_t*>(list);
    ScriptingListItems result;
    std::memcpy(&result.items, base + layout.itemsOffset, sizeof(result.items));
    std::memcpy(&result.count, base + layout.sizeOffset, sizeof(result.count));
    // A list never holds more items than its array; the count is trusted no further.
    const int32_t capacity = ScriptingArrayLength(result.items);
    if (result.count < 0 || result.count > capacity)
        result.count = result.count < 0 ? 0 : capacity;
    return result;
}

bool FillScriptingList(ScriptingObject* list, ScriptingClass* elementClass, int32_t elementSize, const void* records,
                       int32_t count)
{
    ScriptingListLayout layout;
    const bool isList = list != nullptr && GetScriptingListLayout(ScriptingObjectGetClass(list), layout);
    uint8_t* base = reinterpret_cast<uint8_t*>(list);
    ScriptingArray* items = nullptr;
    if (isList)
        std::memcpy(&items, base + layout.itemsOffset, sizeof(items));
    // Records are copied as bytes: the items must be an array of exactly the
    // element class, or the copy would write outside or across its elements.
    ScriptingClass* arrayClass = GetKeptArrayClass(elementClass);
    if (!isList || layout.versionOffset < 0 || items == nullptr || arrayClass == nullptr ||
        ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(items)) != arrayClass)
    {
        RaiseArgumentException("The results list does not hold elements of the expected type");
        return false;
    }
    if (count < 0)
        count = 0;
    if (ScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(elementClass, elementSize, count);
        if (items == nullptr)
            return false;
        ScriptingObjectStoreReference(list, base + layout.itemsOffset, reinterpret_cast<ScriptingObject*>(items));
    }
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(items, 0, elementSize), records, size_t(count) * size_t(elementSize));
    int32_t version = 0;
    std::memcpy(base + layout.sizeOffset, &count, sizeof(count));
    std::memcpy(&version, base + layout.versionOffset, sizeof(version));
    version = int32_t(uint32_t(version) + 1u);
    std::memcpy(base + layout.versionOffset, &version, sizeof(version));
    return true;
}

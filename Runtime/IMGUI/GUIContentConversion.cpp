/*
 * Turns a managed GUIContent into a native record of text, tooltip and image. The field offsets
 * are looked up on first use, kept while the script runtime lives and dropped by a clean-up
 * callback. Each of two static slots owns the buffers its texts point into, so a returned record
 * holds only until the next conversion into the same slot.
 */
#include "Runtime/IMGUI/GUIContentConversion.h"

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Where GUIContent keeps its three fields (-1: not found).
struct GUIContentLayout
{
    int32_t text = -1;
    int32_t image = -1;
    int32_t tooltip = -1;
};
GUIContentLayout s_ContentLayout;
bool s_ContentLayoutBuilt = false;
// Apart from the built flag because clean-up resets that one, while the callbacks must be
// registered just once.
bool s_ContentLayoutRegistered = false;

void BuildGUIContentLayout()
{
    // Starts from -1 throughout, so a field that is not found cannot keep an offset from an
    // earlier runtime.
    s_ContentLayout = GUIContentLayout();
    if (ScriptingClass* klass = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "GUIContent"))
    {
        if (ScriptingField* field = ScriptingClassGetField(klass, "m_Text"))
            s_ContentLayout.text = ScriptingFieldGetOffset(field);
        if (ScriptingField* field = ScriptingClassGetField(klass, "m_Image"))
            s_ContentLayout.image = ScriptingFieldGetOffset(field);
        if (ScriptingField* field = ScriptingClassGetField(klass, "m_Tooltip"))
            s_ContentLayout.tooltip = ScriptingFieldGetOffset(field);
    }
    // Set even when the class is missing, so a failed lookup is not repeated for every content.
    s_ContentLayoutBuilt = true;
}

void CleanupGUIContentLayout()
{
    s_ContentLayout = GUIContentLayout();
    s_ContentLayoutBuilt = false;
}

const GUIContentLayout& GetGUIContentLayout()
{
    // Before the runtime is up nothing is marked as built: the offsets stay -1 and a later call
    // looks them up.
    if (!s_ContentLayoutBuilt && IsScriptRuntimeRunning())
    {
        if (!s_ContentLayoutRegistered)
        {
            s_ContentLayoutRegistered = true;
            RegisterScriptingCacheCallbacks(&BuildGUIContentLayout, &CleanupGUIContentLayout);
        }
        BuildGUIContentLayout();
    }
    return s_ContentLayout;
}

// One converted content: the record and the buffers its texts point into.
struct GUIContentSlot
{
    GUIContentData data;
    dynamic_array<uint16_t> text{kMemUTF16String};
    dynamic_array<uint16_t> tooltip{kMemUTF16String};
};
// Two slots, so that a prefix label and a control's own content can be in use together.
GUIContentSlot s_ContentSlots[2];

ScriptingObject* FieldObject(ScriptingObject* object, int32_t offset)
{
    // The offset counts bytes from the start of the object; -1 reads as a null field.
    return offset >= 0 ? *reinterpret_cast<ScriptingObject**>(reinterpret_cast<char*>(object) + offset) : nullptr;
}

void CopyText(ScriptingObject* string, dynamic_array<uint16_t>& buffer, UTF16String& text)
{
    const uint16_t* units = nullptr;
    const int32_t length = ScriptingStringGetUTF16(reinterpret_cast<ScriptingString*>(string), &units);
    // The units are copied so that the text does not depend on the managed string staying in
    // place. Resizing can move the buffer, which is why the text borrows it anew after each copy.
    buffer.resize_uninitialized(size_t(length));
    for (int32_t i = 0; i < length; ++i)
        buffer[size_t(i)] = units[i];
    text.BorrowManagedString(buffer.data(), length);
}
}

const GUIContentData& GetGUIContentData(ScriptingObject* content, GUIContentRecord record)
{
    // Any record kind other than the prefix label shares the first slot.
    GUIContentSlot& slot = s_ContentSlots[record == kGUIContentPrefixLabel ? 1 : 0];
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        // The slot still holds the previous content, so all three parts are emptied or that text
        // would be drawn again.
        slot.data.text.BorrowManagedString(nullptr, 0);
        slot.data.tooltip.BorrowManagedString(nullptr, 0);
        slot.data.image = 0;
        return slot.data;
    }
    const GUIContentLayout& layout = GetGUIContentLayout();
    CopyText(FieldObject(content, layout.text), slot.text, slot.data.text);
    CopyText(FieldObject(content, layout.tooltip), slot.tooltip, slot.data.tooltip);
    // The image is kept as an instance ID, not as a pointer to the managed object.
    slot.data.image = ScriptingObjectGetInstanceID(FieldObject(content, layout.image));
    return slot.data;
}

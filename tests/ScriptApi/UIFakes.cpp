// Stand-ins for the natives of rect transforms and 2D textures that the
// engine does not bind yet (TavixEngine.Tests.UIFakes on the C# side), and
// setters of canvas settings scripts cannot write. Rect transform calls
// reach the engine's own RectTransform, so layout code runs on real
// rectangles; the others write the call into a log. The text generator's layout and vertex
// count are spied on: recorded, then passed to the engine's natives (or, for
// the count, answered by a test).
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// Guards both the log and the forced vertex count below; each function that touches either takes
// it first.
std::mutex s_UIMutex;
std::string s_UILog;
int32_t s_VertexCount = -1;  // -1: the engine's own count

// Ends each call with a newline, so the log reads as one call per line in the order in which they
// arrived.
void RecordUICall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_UIMutex);
    s_UILog += call;
    s_UILog += '\n';
}

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 100 gives "100" and
// 1234567 gives "1.23457e+06". Expected strings in the tests have to follow this form. The longest
// such text is far shorter than the buffer.
std::string UINumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// TavixEngine.RectTransform: the engine's rect transform behind the wrapper.
RectTransform* Rect(ScriptingObject* self)
{
    // Despite its name, IsRectTransform returns the object as a RectTransform pointer, or null
    // when it is not one. The functions below test for that null.
    return IsRectTransform(GetNativeSelf<Object>(self));
}

// Leaves no line in the log, unlike the vector properties below. Without a rect transform the
// caller's value stays untouched.
void GetRect(ScriptingObject* self, Rectf* value)
{
    if (RectTransform* rect = Rect(self))
        *value = rect->GetRect();
}

// Defines a getter and a setter for one Vector2f property: with Pivot it makes GetPivot and
// SetPivot, which log "get Pivot" and "set Pivot". The call is logged before the object is looked
// up, so it shows in the log even when there is no rect transform to act on.
#define TAVIX_RECT_VECTOR(Name)                                   \
    void Get##Name(ScriptingObject* self, Vector2f* value)        \
    {                                                             \
        RecordUICall("get " #Name);                                     \
        if (RectTransform* rect = Rect(self))                     \
            *value = rect->Get##Name();                           \
    }                                                             \
    void Set##Name(ScriptingObject* self, Vector2f* value)        \
    {                                                             \
        RecordUICall("set " #Name);                                     \
        if (RectTransform* rect = Rect(self))                     \
            rect->Set##Name(*value);                              \
    }
// Each name must be that of a Get and Set pair on RectTransform, and the two functions it makes
// need their own entries in the table at the end.
TAVIX_RECT_VECTOR(AnchorMin)
TAVIX_RECT_VECTOR(AnchorMax)
TAVIX_RECT_VECTOR(AnchoredPosition)
TAVIX_RECT_VECTOR(SizeDelta)
TAVIX_RECT_VECTOR(Pivot)
#undef TAVIX_RECT_VECTOR

// TavixEngine.Texture2D
void CreateUITexture(ScriptingObject*, int32_t width, int32_t height, int32_t format, ScriptingBool mipmap,
                   ScriptingBool linear, void* nativeTexture)
{
    // Makes no native texture; the arguments in the log are the whole effect. The handle is logged
    // as "set" or "null" because an address would differ from run to run.
    RecordUICall("Internal_Create(" + std::to_string(width) + ", " + std::to_string(height) + ", format " +
           std::to_string(format) + ", mipmap " + std::to_string(int(mipmap)) + ", linear " +
           std::to_string(int(linear)) + ", handle " + (nativeTexture != nullptr ? "set" : "null") + ")");
}

void SetPixels(ScriptingObject*, int32_t x, int32_t y, int32_t width, int32_t height, ScriptingArray* colors,
               int32_t mip)
{
    // The log tells whether a colour array was passed but not what it holds. A 2 by 2 block at the
    // origin on mip 0 reads "SetPixels(0, 0, 2, 2, colors, 0)".
    RecordUICall("SetPixels(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + ", " +
           std::to_string(height) + ", " + (colors != nullptr ? "colors" : "null") + ", " + std::to_string(mip) +
           ")");
}

// TavixEngine.TextGenerator
ScriptingBool PopulateSpy(ScriptingObject* self, ScriptingString* str, ScriptingObject* font, ColorRGBAf* color,
                          int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style,
                          ScriptingBool richText, ScriptingBool bestFit, int32_t minSize, int32_t maxSize,
                          int32_t verticalOverflow, int32_t horizontalOverflow, ScriptingBool updateBounds,
                          int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                          ScriptingBool generateOutOfBounds, ScriptingBool alignByGeometry)
{
    // Logged before the engine runs, so the line comes ahead of anything the layout itself may
    // log. Font, colour, scale factor, line spacing, rich text, the best-fit size limits and the
    // anchor are left out of the line, so a test cannot see them here. Overflow is written
    // vertical first, then horizontal.
    RecordUICall("Populate(\"" + ScriptingStringToUTF8(str) + "\", size " + std::to_string(fontSize) + ", style " +
           std::to_string(style) + ", best fit " + std::to_string(int(bestFit)) + ", overflow " +
           std::to_string(verticalOverflow) + "/" + std::to_string(horizontalOverflow) + ", bounds " +
           std::to_string(int(updateBounds)) + ", extents " + UINumber(extentsX) + " x " + UINumber(extentsY) +
           ", pivot " + UINumber(pivotX) + " " + UINumber(pivotY) + ", out of bounds " +
           std::to_string(int(generateOutOfBounds)) + ", geometry " + std::to_string(int(alignByGeometry)) + ")");
    // Calls the engine's native directly by its C++ name. Arguments go on unchanged and in the
    // same order; many neighbours share a type, so a swapped pair would still compile.
    return TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        self, str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit, minSize, maxSize,
        verticalOverflow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY,
        generateOutOfBounds, alignByGeometry);
}

// Answers with the forced count when a test has set one, otherwise with the engine's. Neither way
// adds a line to the log.
int32_t VertexCountSpy(ScriptingObject* self)
{
    {
        // The inner block gives the lock back before the engine is called, so its native does not
        // run while the mutex is held.
        std::lock_guard<std::mutex> lock(s_UIMutex);
        // Zero counts as a forced answer, so a test can claim an empty text; any negative value
        // means the engine's own count.
        if (s_VertexCount >= 0)
            return s_VertexCount;
    }
    return TextGenerator_get_vertexCount(self);
}

// The C# side's helpers.
ScriptingString* TakeUICalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_UIMutex);
        // The swap takes the text and empties the log in one step under the lock, so no call is
        // lost or reported twice. The managed string is made after the lock is released.
        calls.swap(s_UILog);
    }
    return ScriptingStringNew(calls.c_str());
}

// Clears the forced vertex count along with the log, since a count left behind would change the
// text results of later tests.
void UIReset()
{
    std::lock_guard<std::mutex> lock(s_UIMutex);
    s_UILog.clear();
    s_VertexCount = -1;
}

// Settings of the canvas classes that scripts cannot write.
void SetBlocksRaycasts(ScriptingObject* group, ScriptingBool value)
{
    // ScriptingBool is a number on this side, so any value but zero turns the setting on.
    if (UI::CanvasGroup* native = GetNativeSelf<UI::CanvasGroup>(group))
        native->SetBlocksRaycasts(value != 0);
}

void SetCanvasCamera(ScriptingObject* canvas, ScriptingObject* camera)
{
    if (UI::Canvas* native = GetNativeSelf<UI::Canvas>(canvas))
        native->SetCamera(GetNativeObjectLenient<Camera>(camera));
}

void SetCanvasRenderMode(ScriptingObject* canvas, int32_t mode)
{
    if (UI::Canvas* native = GetNativeSelf<UI::Canvas>(canvas))
    {
        // The mode decides where the manager lists the canvas: join again.
        native->SetRenderMode(mode);
        // The new mode has to be set before this pair, so that the canvas is listed again under
        // it. The canvas ends up enabled whatever its state was before.
        native->SetEnabled(false);
        native->SetEnabled(true);
    }
}

// Holds for all text generators at once, since the spy does not look at which one asks: after
// SetVertexCount(4) each reports 4. It lasts until a negative value or UIReset.
void SetVertexCount(int32_t value)
{
    std::lock_guard<std::mutex> lock(s_UIMutex);
    s_VertexCount = value;
}

struct UIFake
{
    // The full "Namespace.Class::Method" name, because the entries belong to several classes.
    const char* name;
    const void* function;
};

// Entries under engine classes answer calls made by ordinary script code, while those under
// Tests.UIFakes are for the tests themselves. The casts hide the signatures, so parameters must be
// kept equal to the C# declarations by hand.
const UIFake kUIFakes[] = {
    {"TavixEngine.RectTransform::INTERNAL_get_rect", reinterpret_cast<const void*>(&GetRect)},
    {"TavixEngine.RectTransform::INTERNAL_get_anchorMin", reinterpret_cast<const void*>(&GetAnchorMin)},
    {"TavixEngine.RectTransform::INTERNAL_set_anchorMin", reinterpret_cast<const void*>(&SetAnchorMin)},
    {"TavixEngine.RectTransform::INTERNAL_get_anchorMax", reinterpret_cast<const void*>(&GetAnchorMax)},
    {"TavixEngine.RectTransform::INTERNAL_set_anchorMax", reinterpret_cast<const void*>(&SetAnchorMax)},
    {"TavixEngine.RectTransform::INTERNAL_get_anchoredPosition", reinterpret_cast<const void*>(&GetAnchoredPosition)},
    {"TavixEngine.RectTransform::INTERNAL_set_anchoredPosition", reinterpret_cast<const void*>(&SetAnchoredPosition)},
    {"TavixEngine.RectTransform::INTERNAL_get_sizeDelta", reinterpret_cast<const void*>(&GetSizeDelta)},
    {"TavixEngine.RectTransform::INTERNAL_set_sizeDelta", reinterpret_cast<const void*>(&SetSizeDelta)},
    {"TavixEngine.RectTransform::INTERNAL_get_pivot", reinterpret_cast<const void*>(&GetPivot)},
    {"TavixEngine.RectTransform::INTERNAL_set_pivot", reinterpret_cast<const void*>(&SetPivot)},
    {"TavixEngine.Texture2D::Internal_Create", reinterpret_cast<const void*>(&CreateUITexture)},
    {"TavixEngine.Texture2D::SetPixels", reinterpret_cast<const void*>(&SetPixels)},
    {"TavixEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", reinterpret_cast<const void*>(&PopulateSpy)},
    {"TavixEngine.TextGenerator::get_vertexCount", reinterpret_cast<const void*>(&VertexCountSpy)},
    {"TavixEngine.Tests.UIFakes::TakeCalls", reinterpret_cast<const void*>(&TakeUICalls)},
    {"TavixEngine.Tests.UIFakes::Reset", reinterpret_cast<const void*>(&UIReset)},
    {"TavixEngine.Tests.UIFakes::SetBlocksRaycasts", reinterpret_cast<const void*>(&SetBlocksRaycasts)},
    {"TavixEngine.Tests.UIFakes::SetCanvasCamera", reinterpret_cast<const void*>(&SetCanvasCamera)},
    {"TavixEngine.Tests.UIFakes::SetCanvasRenderMode", reinterpret_cast<const void*>(&SetCanvasRenderMode)},
    {"TavixEngine.Tests.UIFakes::SetVertexCount", reinterpret_cast<const void*>(&SetVertexCount)},
};
}

// Only binds the names; the log and the forced count keep their values, and a test that needs a
// clean start calls Reset.
void RegisterUIFakes()
{
    for (const UIFake& fake : kUIFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}

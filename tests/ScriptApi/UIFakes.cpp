// Stand-ins for the natives of rect transforms, canvas groups, canvas
// renderers and 2D textures that the engine does not bind yet
// (TavixEngine.Tests.UIFakes on the C# side). Rect transform calls reach the
// engine's own RectTransform, so layout code runs on real rectangles; the
// others write the call into a log. The text generator's layout and vertex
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
#include "Runtime/Transform/RectTransform.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
std::mutex s_Mutex;
std::string s_Log;
bool s_BlocksRaycasts;
int32_t s_MaterialCount;
int32_t s_VertexCount = -1;  // -1: the engine's own count

void Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Log += call;
    s_Log += '\n';
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string NameOf(ScriptingObject* wrapper)
{
    Object* object = wrapper != nullptr ? FindLiveObject(ScriptingObjectGetInstanceID(wrapper)) : nullptr;
    if (object == nullptr)
        return "null";
    return object->GetName()[0] != '\0' ? object->GetName() : "unnamed";
}

// A list argument as its item count.
std::string Count(ScriptingObject* list)
{
    return list != nullptr ? std::to_string(GetScriptingListItems(list).count) : std::string("null");
}

// TavixEngine.RectTransform: the engine's rect transform behind the wrapper.
RectTransform* Rect(ScriptingObject* self)
{
    return IsRectTransform(GetNativeSelf<Object>(self));
}

void GetRect(ScriptingObject* self, Rectf* value)
{
    if (RectTransform* rect = Rect(self))
        *value = rect->GetRect();
}

#define TAVIX_RECT_VECTOR(Name)                                   \
    void Get##Name(ScriptingObject* self, Vector2f* value)        \
    {                                                             \
        Record("get " #Name);                                     \
        if (RectTransform* rect = Rect(self))                     \
            *value = rect->Get##Name();                           \
    }                                                             \
    void Set##Name(ScriptingObject* self, Vector2f* value)        \
    {                                                             \
        Record("set " #Name);                                     \
        if (RectTransform* rect = Rect(self))                     \
            rect->Set##Name(*value);                              \
    }
TAVIX_RECT_VECTOR(AnchorMin)
TAVIX_RECT_VECTOR(AnchorMax)
TAVIX_RECT_VECTOR(AnchoredPosition)
TAVIX_RECT_VECTOR(SizeDelta)
TAVIX_RECT_VECTOR(Pivot)
#undef TAVIX_RECT_VECTOR

// TavixEngine.CanvasGroup
ScriptingBool GetBlocksRaycasts(ScriptingObject*)
{
    Record("get_blocksRaycasts");
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_BlocksRaycasts;
}

// TavixEngine.CanvasRenderer
int32_t GetMaterialCount(ScriptingObject*)
{
    Record("get_materialCount");
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_MaterialCount;
}

void SetMaterialCount(ScriptingObject*, int32_t value)
{
    Record("set_materialCount(" + std::to_string(value) + ")");
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_MaterialCount = value;
}

void SetMaterial(ScriptingObject*, ScriptingObject* material, int32_t index)
{
    Record("SetMaterial(" + NameOf(material) + ", " + std::to_string(index) + ")");
}

void SetTexture(ScriptingObject*, ScriptingObject* texture) { Record("SetTexture(" + NameOf(texture) + ")"); }

void SplitStreams(ScriptingObject* verts, ScriptingObject* positions, ScriptingObject* colors, ScriptingObject* uv0s,
                  ScriptingObject* uv1s, ScriptingObject* normals, ScriptingObject* tangents)
{
    Record("SplitUIVertexStreamsInternal(" + Count(verts) + ", " + Count(positions) + ", " + Count(colors) + ", " +
           Count(uv0s) + ", " + Count(uv1s) + ", " + Count(normals) + ", " + Count(tangents) + ")");
}

void SplitIndices(ScriptingObject* verts, ScriptingObject* indices)
{
    Record("SplitIndiciesStreamsInternal(" + Count(verts) + ", " + Count(indices) + ")");
}

void CreateStream(ScriptingObject* verts, ScriptingObject* positions, ScriptingObject* colors, ScriptingObject* uv0s,
                  ScriptingObject* uv1s, ScriptingObject* normals, ScriptingObject* tangents, ScriptingObject* indices)
{
    Record("CreateUIVertexStreamInternal(" + Count(verts) + ", " + Count(positions) + ", " + Count(colors) + ", " +
           Count(uv0s) + ", " + Count(uv1s) + ", " + Count(normals) + ", " + Count(tangents) + ", " +
           Count(indices) + ")");
}

// TavixEngine.Texture2D
void CreateTexture(ScriptingObject*, int32_t width, int32_t height, int32_t format, ScriptingBool mipmap,
                   ScriptingBool linear, void* nativeTexture)
{
    Record("Internal_Create(" + std::to_string(width) + ", " + std::to_string(height) + ", format " +
           std::to_string(format) + ", mipmap " + std::to_string(int(mipmap)) + ", linear " +
           std::to_string(int(linear)) + ", handle " + (nativeTexture != nullptr ? "set" : "null") + ")");
}

void SetPixels(ScriptingObject*, int32_t x, int32_t y, int32_t width, int32_t height, ScriptingArray* colors,
               int32_t mip)
{
    Record("SetPixels(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + ", " +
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
    Record("Populate(\"" + ScriptingStringToUTF8(str) + "\", size " + std::to_string(fontSize) + ", style " +
           std::to_string(style) + ", best fit " + std::to_string(int(bestFit)) + ", overflow " +
           std::to_string(verticalOverflow) + "/" + std::to_string(horizontalOverflow) + ", bounds " +
           std::to_string(int(updateBounds)) + ", extents " + Number(extentsX) + " x " + Number(extentsY) +
           ", pivot " + Number(pivotX) + " " + Number(pivotY) + ", out of bounds " +
           std::to_string(int(generateOutOfBounds)) + ", geometry " + std::to_string(int(alignByGeometry)) + ")");
    return TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        self, str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit, minSize, maxSize,
        verticalOverflow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY,
        generateOutOfBounds, alignByGeometry);
}

int32_t VertexCountSpy(ScriptingObject* self)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_VertexCount >= 0)
            return s_VertexCount;
    }
    return TextGenerator_get_vertexCount(self);
}

// The C# side's helpers.
ScriptingString* TakeCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        calls.swap(s_Log);
    }
    return ScriptingStringNew(calls.c_str());
}

void Reset()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Log.clear();
    s_BlocksRaycasts = false;
    s_MaterialCount = 0;
    s_VertexCount = -1;
}

void SetBlocksRaycasts(ScriptingBool value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_BlocksRaycasts = value;
}

void SetMaterialCountAnswer(int32_t value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_MaterialCount = value;
}

void SetVertexCount(int32_t value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_VertexCount = value;
}

struct Fake
{
    const char* name;
    const void* function;
};

const Fake kFakes[] = {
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
    {"TavixEngine.CanvasGroup::get_blocksRaycasts", reinterpret_cast<const void*>(&GetBlocksRaycasts)},
    {"TavixEngine.CanvasRenderer::get_materialCount", reinterpret_cast<const void*>(&GetMaterialCount)},
    {"TavixEngine.CanvasRenderer::set_materialCount", reinterpret_cast<const void*>(&SetMaterialCount)},
    {"TavixEngine.CanvasRenderer::SetMaterial", reinterpret_cast<const void*>(&SetMaterial)},
    {"TavixEngine.CanvasRenderer::SetTexture", reinterpret_cast<const void*>(&SetTexture)},
    {"TavixEngine.CanvasRenderer::SplitUIVertexStreamsInternal", reinterpret_cast<const void*>(&SplitStreams)},
    {"TavixEngine.CanvasRenderer::SplitIndiciesStreamsInternal", reinterpret_cast<const void*>(&SplitIndices)},
    {"TavixEngine.CanvasRenderer::CreateUIVertexStreamInternal", reinterpret_cast<const void*>(&CreateStream)},
    {"TavixEngine.Texture2D::Internal_Create", reinterpret_cast<const void*>(&CreateTexture)},
    {"TavixEngine.Texture2D::SetPixels", reinterpret_cast<const void*>(&SetPixels)},
    {"TavixEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", reinterpret_cast<const void*>(&PopulateSpy)},
    {"TavixEngine.TextGenerator::get_vertexCount", reinterpret_cast<const void*>(&VertexCountSpy)},
    {"TavixEngine.Tests.UIFakes::TakeCalls", reinterpret_cast<const void*>(&TakeCalls)},
    {"TavixEngine.Tests.UIFakes::Reset", reinterpret_cast<const void*>(&Reset)},
    {"TavixEngine.Tests.UIFakes::SetBlocksRaycasts", reinterpret_cast<const void*>(&SetBlocksRaycasts)},
    {"TavixEngine.Tests.UIFakes::SetMaterialCount", reinterpret_cast<const void*>(&SetMaterialCountAnswer)},
    {"TavixEngine.Tests.UIFakes::SetVertexCount", reinterpret_cast<const void*>(&SetVertexCount)},
};
}

void RegisterUIFakes()
{
    for (const Fake& fake : kFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}

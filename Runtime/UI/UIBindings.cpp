// The internal calls of TavixEngine.Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility. Receivers follow the receiver rule (a null or
// destroyed one raises NullReferenceException and changes nothing); object
// arguments are lenient (null for null or destroyed).
//
// The vertex-stream calls write managed List<T> objects the way the engine
// fills every list: each list is checked first (null: ArgumentNullException,
// no list of the expected element type: ArgumentException) and nothing is
// written unless all of them pass; an item array that is too short is
// replaced, then the size is set and the version incremented.
//
// Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/UIVertexStreams.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// Keeps null as null, so a getter can pass on an object reference that is not set without asking
// for a wrapper.
ScriptingObject* WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Raises an exception class of the System namespace with a printf-style message. The callers in
// this file return right after it, before they write to any list.
void RaiseCorlib(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseScriptingException("System", className, format, args);
    va_end(args);
}

// ---- Managed lists ----

// The element classes of the stream lists, looked up while the runtime runs.
struct StreamClasses
{
    ScriptingClass* vector2;
    ScriptingClass* vector3;
    ScriptingClass* vector4;
    ScriptingClass* color32;
    ScriptingClass* uiVertex;
    ScriptingClass* int32;
};

const StreamClasses& GetStreamClasses()
{
    // Classes stay loaded for the runtime's life; the look-up is repeated
    // only while the engine assembly is not loaded yet.
    static StreamClasses s_Classes = {};
    // uiVertex stands for the whole set: while it is null, each call looks up all six classes
    // again, and once it is found none is looked up any more.
    if (s_Classes.uiVertex == nullptr)
    {
        StreamClasses& c = s_Classes;
        c.vector2 = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "Vector2");
        c.vector3 = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "Vector3");
        c.vector4 = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "Vector4");
        c.color32 = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "Color32");
        c.uiVertex = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "UIVertex");
        // Int32 belongs to the core library, not to the engine assembly like the five others.
        c.int32 = ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "Int32");
    }
    return s_Classes;
}

// A view of one managed List<T>, filled by OpenList and kept up to date by ResizeList. It owns
// nothing. The offsets are bytes from the start of the list object, and items repeats the list's
// own array reference, so whoever replaces that array must change both.
struct ManagedList
{
    ScriptingObject* list = nullptr;
    ScriptingClass* elementClass = nullptr;
    int32_t elementSize = 0;
    int32_t itemsOffset = 0;
    int32_t sizeOffset = 0;
    int32_t versionOffset = 0;
    ScriptingArray* items = nullptr;
    int32_t count = 0;  // items in use, never past the item array

    uint8_t* Field(int32_t offset) const { return reinterpret_cast<uint8_t*>(list) + offset; }
    template<class T> const T* Elements() const
    {
        // An empty list may have an array of length 0, which has no element 0 to take the address
        // of. Callers therefore get null together with a count of 0 and must not read through it.
        return count > 0 ? static_cast<const T*>(ScriptingArrayElementAddress(items, 0, elementSize)) : nullptr;
    }
};

// Checks that list is a List<T> whose items are T[]; raises and returns
// false otherwise.
bool OpenList(ScriptingObject* list, ScriptingClass* elementClass, int32_t elementSize, const char* name,
              ManagedList& out)
{
    if (list == nullptr)
    {
        RaiseCorlib("ArgumentNullException", "Value cannot be null.\nParameter name: %s", name);
        return false;
    }
    // The layout and the array class come from small per-thread caches: the
    // vertex helpers open the same few list types several times a rebuild,
    // and the runtime's own look-ups compare field names and take a lock.
    ScriptingClass* klass = ScriptingObjectGetClass(list);
    ScriptingListLayout layout;
    // The version offset is required here because ResizeList writes through it without another
    // check. The layout is read only when isList is true.
    const bool isList = klass != nullptr && GetScriptingListLayout(klass, layout) && layout.versionOffset >= 0;
    ScriptingClass* arrayClass = isList ? GetKeptArrayClass(elementClass) : nullptr;
    ScriptingArray* array = nullptr;
    if (isList)
        std::memcpy(&array, reinterpret_cast<uint8_t*>(list) + layout.itemsOffset, sizeof(array));
    // Something that is no list left array null above, so one test covers three cases: not a list,
    // a list without an item array, and a list of another element type. The classes are compared
    // for identity, so the elements have exactly the class, and thereby the layout, that the
    // native code copies.
    if (array == nullptr || arrayClass == nullptr ||
        ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(array)) != arrayClass)
    {
        RaiseArgumentException("%s is not a list of the expected element type", name);
        return false;
    }
    // out is filled only after the checks have passed; on failure it keeps its defaults.
    out.list = list;
    out.elementClass = elementClass;
    out.elementSize = elementSize;
    out.itemsOffset = layout.itemsOffset;
    out.sizeOffset = layout.sizeOffset;
    out.versionOffset = layout.versionOffset;
    out.items = array;
    int32_t count = 0;
    std::memcpy(&count, out.Field(out.sizeOffset), sizeof(count));
    const int32_t length = ScriptingArrayLength(array);
    // The size field is bounded by the real array, so that later loops stay inside it: a size of
    // 12 over an array of 8 counts as 8, and -1 counts as 0.
    out.count = count < 0 ? 0 : (count > length ? length : count);
    return true;
}

// Makes the list hold count elements (a new item array when the old one is
// shorter), bumps its version and returns element 0 (null for 0 elements or
// when the runtime cannot allocate; the list is then left as it was).
void* ResizeList(ManagedList& list, int32_t count)
{
    // The array grows but never shrinks: asked for 40 elements, an array of 100 stays and only the
    // size changes. The allocation comes before any write to the list, which is what leaves the
    // list untouched when it fails.
    if (ScriptingArrayLength(list.items) < count)
    {
        ScriptingArray* items = ScriptingArrayNew(list.elementClass, list.elementSize, count);
        if (items == nullptr)
            return nullptr;
        // The array is an object reference and goes in through the runtime's store call; size and
        // version are plain integers and are copied as bytes.
        ScriptingObjectStoreReference(list.list, list.Field(list.itemsOffset), reinterpret_cast<ScriptingObject*>(items));
        // Without this the address returned at the end would point into the old, shorter array.
        list.items = items;
    }
    std::memcpy(list.Field(list.sizeOffset), &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, list.Field(list.versionOffset), sizeof(version));
    // A List<T> enumerator compares this number to notice changes, so it moves even when the count
    // stays the same. The sum is unsigned because signed overflow is undefined: 2147483647 goes on
    // to -2147483648.
    version = int32_t(uint32_t(version) + 1u);
    std::memcpy(list.Field(list.versionOffset), &version, sizeof(version));
    list.count = count;
    return count > 0 ? ScriptingArrayElementAddress(list.items, 0, list.elementSize) : nullptr;
}

// The six channel lists, in the calls' argument order.
bool OpenStreamLists(ScriptingObject* positions, ScriptingObject* colors, ScriptingObject* uv0S, ScriptingObject* uv1S,
                     ScriptingObject* normals, ScriptingObject* tangents, ManagedList out[6])
{
    // The chain stops at the first list that fails, so at most one exception is raised per call.
    // Each element class is paired with the native type of the same size, and the positions in out
    // are the ones the split and create calls below index by.
    const StreamClasses& c = GetStreamClasses();
    return OpenList(positions, c.vector3, sizeof(Vector3f), "positions", out[0]) &&
           OpenList(colors, c.color32, sizeof(ColorRGBA32), "colors", out[1]) &&
           OpenList(uv0S, c.vector2, sizeof(Vector2f), "uv0S", out[2]) &&
           OpenList(uv1S, c.vector2, sizeof(Vector2f), "uv1S", out[3]) &&
           OpenList(normals, c.vector3, sizeof(Vector3f), "normals", out[4]) &&
           OpenList(tangents, c.vector4, sizeof(Vector4f), "tangents", out[5]);
}
}

// ---------------------------------------------------------------------------
// TavixEngine.Canvas

int32_t Canvas_get_renderMode(ScriptingObject* self)
{
    // The pattern of the getters here: GetNativeSelf has already raised the exception when it
    // gives null, and the value returned then is only a filler that keeps the null pointer from
    // being used.
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? int32_t(canvas->GetRenderMode()) : 0;
}

ScriptingBool Canvas_get_isRootCanvas(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    // The && keeps a null canvas from being asked and gives false in its place.
    return canvas != nullptr && canvas->IsRootCanvas();
}

ScriptingObject* Canvas_get_worldCamera(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? WrapperOf(canvas->GetWorldCamera()) : nullptr;
}

// What a canvas scaler's frame reads, in one call: whether the canvas is a
// root (the answer), its render mode and the screen's size.
ScriptingBool Canvas_GetScalerInputs(ScriptingObject* canvas, int32_t* renderMode, int32_t* screenWidth,
                                     int32_t* screenHeight)
{
    // The lenient look-up raises nothing for a null or destroyed canvas. The three outputs are
    // written in every case, so the caller still gets the screen size, with mode 0 and the answer
    // false.
    Canvas* native = GetNativeObjectLenient<Canvas>(canvas);
    *renderMode = native != nullptr ? int32_t(native->GetRenderMode()) : 0;
    *screenWidth = Screen_get_width();
    *screenHeight = Screen_get_height();
    return native != nullptr && native->IsRootCanvas();
}

float Canvas_get_scaleFactor(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? canvas->GetScaleFactor() : 0.0f;
}

void Canvas_set_scaleFactor(ScriptingObject* self, float value)
{
    // The setters change nothing when the receiver is bad. The value is handed on as it came; no
    // range is checked at this level.
    if (Canvas* canvas = GetNativeSelf<Canvas>(self))
        canvas->SetScaleFactor(value);
}

float Canvas_get_referencePixelsPerUnit(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? canvas->GetReferencePixelsPerUnit() : 0.0f;
}

void Canvas_set_referencePixelsPerUnit(ScriptingObject* self, float value)
{
    if (Canvas* canvas = GetNativeSelf<Canvas>(self))
        canvas->SetReferencePixelsPerUnit(value);
}

ScriptingBool Canvas_get_pixelPerfect(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr && canvas->GetPixelPerfect();
}

int32_t Canvas_get_renderOrder(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? canvas->GetRenderOrder() : 0;
}

ScriptingBool Canvas_get_overrideSorting(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr && canvas->GetOverrideSorting();
}

void Canvas_set_overrideSorting(ScriptingObject* self, ScriptingBool value)
{
    // Script booleans arrive as a number type; comparing with 0 makes any non-zero value true.
    if (Canvas* canvas = GetNativeSelf<Canvas>(self))
        canvas->SetOverrideSorting(value != 0);
}

int32_t Canvas_get_sortingOrder(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? canvas->GetSortingOrder() : 0;
}

void Canvas_set_sortingOrder(ScriptingObject* self, int32_t value)
{
    if (Canvas* canvas = GetNativeSelf<Canvas>(self))
        canvas->SetSortingOrder(value);
}

int32_t Canvas_get_sortingLayerID(ScriptingObject* self)
{
    Canvas* canvas = GetNativeSelf<Canvas>(self);
    return canvas != nullptr ? canvas->GetSortingLayerID() : 0;
}

void Canvas_set_sortingLayerID(ScriptingObject* self, int32_t value)
{
    if (Canvas* canvas = GetNativeSelf<Canvas>(self))
        canvas->SetSortingLayerID(value);
}

ScriptingObject* Canvas_GetDefaultCanvasMaterial()
{
    // A static call, so there is no receiver to check.
    return WrapperOf(Canvas::GetDefaultCanvasMaterial());
}

// ---------------------------------------------------------------------------
// TavixEngine.CanvasGroup

float CanvasGroup_get_alpha(ScriptingObject* self)
{
    CanvasGroup* group = GetNativeSelf<CanvasGroup>(self);
    return group != nullptr ? group->GetAlpha() : 0.0f;
}

void CanvasGroup_set_alpha(ScriptingObject* self, float value)
{
    // As with the canvas setters, the alpha is not clamped here.
    if (CanvasGroup* group = GetNativeSelf<CanvasGroup>(self))
        group->SetAlpha(value);
}

ScriptingBool CanvasGroup_get_interactable(ScriptingObject* self)
{
    CanvasGroup* group = GetNativeSelf<CanvasGroup>(self);
    return group != nullptr && group->GetInteractable();
}

ScriptingBool CanvasGroup_get_blocksRaycasts(ScriptingObject* self)
{
    CanvasGroup* group = GetNativeSelf<CanvasGroup>(self);
    return group != nullptr && group->GetBlocksRaycasts();
}

ScriptingBool CanvasGroup_get_ignoreParentGroups(ScriptingObject* self)
{
    CanvasGroup* group = GetNativeSelf<CanvasGroup>(self);
    return group != nullptr && group->GetIgnoreParentGroups();
}

// ---------------------------------------------------------------------------
// TavixEngine.CanvasRenderer

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObject* self, ColorRGBAf* color)
{
    // The colour comes by address and is read only after the receiver has passed.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetColor(*color);
}

void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObject* self, ColorRGBAf* value)
{
    // With a bad receiver, value is not written and keeps what the caller had in it.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        *value = renderer->GetColor();
}

void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObject* self, Rectf* rect)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->EnableRectClipping(*rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObject* self)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->DisableRectClipping();
}

void CanvasRenderer_set_hasPopInstruction(ScriptingObject* self, ScriptingBool value)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetHasPopInstruction(value != 0);
}

int32_t CanvasRenderer_get_materialCount(ScriptingObject* self)
{
    CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self);
    return renderer != nullptr ? renderer->GetMaterialCount() : 0;
}

void CanvasRenderer_set_materialCount(ScriptingObject* self, int32_t value)
{
    // Set the count before the materials: SetMaterial refuses an index outside it. With a count of
    // 1, only index 0 is taken.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetMaterialCount(value);
}

void CanvasRenderer_SetMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    // The receiver is checked before the material is looked up. A null or destroyed material
    // reaches the renderer as null and raises nothing; a bad index is logged by the renderer and
    // is no script exception either.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetMaterial(GetNativeObjectLenient<Material>(material), index);
}

void CanvasRenderer_set_popMaterialCount(ScriptingObject* self, int32_t value)
{
    // The pop entry has its own material list and count, so this leaves the main entry's materials
    // alone, and SetPopMaterial needs this count set first.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetPopMaterialCount(value);
}

void CanvasRenderer_SetPopMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetPopMaterial(GetNativeObjectLenient<Material>(material), index);
}

void CanvasRenderer_SetTexture(ScriptingObject* self, ScriptingObject* texture)
{
    // Only the receiver can raise here; a destroyed texture counts as no texture.
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetTexture(GetNativeObjectLenient<Texture>(texture));
}

void CanvasRenderer_SetMesh(ScriptingObject* self, ScriptingObject* mesh)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetMesh(GetNativeObjectLenient<Mesh>(mesh));
}

void CanvasRenderer_Clear(ScriptingObject* self)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->Clear();
}

ScriptingBool CanvasRenderer_get_cull(ScriptingObject* self)
{
    CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self);
    return renderer != nullptr && renderer->GetCull();
}

void CanvasRenderer_set_cull(ScriptingObject* self, ScriptingBool value)
{
    if (CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self))
        renderer->SetCull(value != 0);
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObject* self)
{
    CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self);
    // The filler is -1 and not 0, because 0 could be read as a real depth.
    if (renderer == nullptr)
        return -1;
    // The canvas is tested as well as the entry: after ForgetCanvas has dropped the pointer the
    // answer is -1, whatever depth the entry handle holds.
    return renderer->GetCanvas() != nullptr ? renderer->GetAbsoluteDepth() : -1;
}

ScriptingBool CanvasRenderer_get_hasMoved(ScriptingObject* self)
{
    CanvasRenderer* renderer = GetNativeSelf<CanvasRenderer>(self);
    return renderer != nullptr && renderer->GetHasMoved();
}

namespace
{
// The first count records of verts (all of them when count is larger) into
// the six lists, each resized to that count; their positions placed when
// place is given.
void SplitUIVertexRecords(ScriptingObject* verts, int32_t count, ScriptingObject* positions, ScriptingObject* colors,
                          ScriptingObject* uv0S, ScriptingObject* uv1S, ScriptingObject* normals,
                          ScriptingObject* tangents, const float* place, bool shift)
{
    ManagedList vertices;
    ManagedList streams[6];
    // All seven lists are opened before the first one is resized, so a wrong argument leaves every
    // list as it was.
    if (!OpenList(verts, GetStreamClasses().uiVertex, sizeof(UI::UIVertex), "verts", vertices) ||
        !OpenStreamLists(positions, colors, uv0S, uv1S, normals, tangents, streams))
        return;
    // Bounds the request by what verts holds: 10 asked of 6 records gives 6, and -3 gives 0, which
    // empties the six lists.
    const int32_t n = std::max(0, std::min(count, vertices.count));
    void* out[6];
    for (int i = 0; i < 6; ++i)
    {
        out[i] = ResizeList(streams[i], n);
        // Null means a failed allocation only for n above 0. For n = 0 it is the normal answer,
        // and the loop must go on so that the remaining lists are emptied too.
        if (n > 0 && out[i] == nullptr)
            return;
    }
    UI::UIVertexStreams split;
    split.positions = static_cast<Vector3f*>(out[0]);
    split.colors = static_cast<ColorRGBA32*>(out[1]);
    split.uv0 = static_cast<Vector2f*>(out[2]);
    split.uv1 = static_cast<Vector2f*>(out[3]);
    split.normals = static_cast<Vector3f*>(out[4]);
    split.tangents = static_cast<Vector4f*>(out[5]);
    // place holds scale, x offset and y offset, in that order. Without it the positions are copied
    // by the plain split, and shift has no effect.
    if (place != nullptr)
        UI::SplitPlacedUIVertexStream(vertices.Elements<UI::UIVertex>(), n, split, place[0], place[1], place[2], shift);
    else
        UI::SplitUIVertexStream(vertices.Elements<UI::UIVertex>(), n, split);
}
}

void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObject* verts, ScriptingObject* positions,
                                                 ScriptingObject* colors, ScriptingObject* uv0S,
                                                 ScriptingObject* uv1S, ScriptingObject* normals,
                                                 ScriptingObject* tangents)
{
    // The largest count asks for every record, since the split takes the smaller of it and the
    // list's own count.
    SplitUIVertexRecords(verts, std::numeric_limits<int32_t>::max(), positions, colors, uv0S, uv1S, normals, tangents,
                         nullptr, false);
}

void CanvasRenderer_SplitPlacedUIVertexStreamInternal(ScriptingObject* verts, int32_t count, float scale,
                                                      float offsetX, float offsetY, ScriptingBool shift,
                                                      ScriptingObject* positions, ScriptingObject* colors,
                                                      ScriptingObject* uv0S, ScriptingObject* uv1S,
                                                      ScriptingObject* normals, ScriptingObject* tangents)
{
    // The order must match the way SplitUIVertexRecords reads place[0] to place[2]. The array
    // lives on this stack frame, which is enough because it is used only during the call.
    const float place[3] = {scale, offsetX, offsetY};
    SplitUIVertexRecords(verts, count, positions, colors, uv0S, uv1S, normals, tangents, place, shift != 0);
}

void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptingObject* verts, ScriptingObject* indicies)
{
    ManagedList vertices, indices;
    if (!OpenList(verts, GetStreamClasses().uiVertex, sizeof(UI::UIVertex), "verts", vertices) ||
        !OpenList(indicies, GetStreamClasses().int32, sizeof(int32_t), "indicies", indices))
        return;
    // One index is written for each vertex record, whatever the index list held before.
    const int32_t n = vertices.count;
    int32_t* out = static_cast<int32_t*>(ResizeList(indices, n));
    // Null also comes back for an empty vertex list; the index list has then already been set to
    // size 0 and there is nothing to fill.
    if (out == nullptr)
        return;
    // The split writes record i to element i of each stream without merging equal vertices, so the
    // indices simply count up: three records give 0, 1, 2.
    for (int32_t i = 0; i < n; ++i)
        out[i] = i;
}

void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObject* verts, ScriptingObject* positions,
                                                 ScriptingObject* colors, ScriptingObject* uv0S,
                                                 ScriptingObject* uv1S, ScriptingObject* normals,
                                                 ScriptingObject* tangents, ScriptingObject* indicies)
{
    ManagedList vertices, indices;
    ManagedList streams[6];
    // The reverse of the split: here verts is the output, and the streams and indices are only
    // read. All eight lists must pass before anything is written.
    if (!OpenList(verts, GetStreamClasses().uiVertex, sizeof(UI::UIVertex), "verts", vertices) ||
        !OpenStreamLists(positions, colors, uv0S, uv1S, normals, tangents, streams) ||
        !OpenList(indicies, GetStreamClasses().int32, sizeof(int32_t), "indicies", indices))
        return;
    UI::ConstUIVertexStreams in;
    // An empty stream gives a null pointer here, so the counts filled in below have to travel with
    // the pointers.
    in.positions = streams[0].Elements<Vector3f>();
    in.colors = streams[1].Elements<ColorRGBA32>();
    in.uv0 = streams[2].Elements<Vector2f>();
    in.uv1 = streams[3].Elements<Vector2f>();
    in.normals = streams[4].Elements<Vector3f>();
    in.tangents = streams[5].Elements<Vector4f>();
    // counts follows the order of OpenStreamLists: positions, colors, uv0S, uv1S, normals,
    // tangents.
    for (int i = 0; i < 6; ++i)
        in.counts[i] = streams[i].count;
    const int32_t n = indices.count;
    const int32_t* indexData = indices.Elements<int32_t>();
    const int32_t length = UI::GetUsableStreamLength(in);
    // The indices are checked before verts is resized, so a bad one leaves the vertex list
    // unchanged. The result is a position in the index list, negative when all fit: with length 4
    // and indices 0, 1, 2, 7 it is 3, and the message names index 7 at position 3.
    const int32_t bad = UI::FindIndexOutside(indexData, n, length);
    if (bad >= 0)
    {
        RaiseCorlib("ArgumentOutOfRangeException",
                    "Index %d (at position %d of the index list) lies outside the vertex streams, which hold %d "
                    "elements.\nParameter name: indicies",
                    indexData[bad], bad, length);
        return;
    }
    // The output has one record per index, not per stream element: a quad with 4 stream elements
    // and 6 indices becomes 6 records, with the shared corners written twice.
    UI::UIVertex* out = static_cast<UI::UIVertex*>(ResizeList(vertices, n));
    // An empty index list ends here too, after verts has been set to size 0.
    if (out == nullptr)
        return;
    UI::CreateUIVertexStream(in, indexData, n, out);
}

// ---------------------------------------------------------------------------
// TavixEngine.RectTransformUtility

ScriptingBool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObject* rect,
                                                                             Vector2f* screenPoint,
                                                                             ScriptingObject* cam)
{
    // Nothing raises here: a null or destroyed rect transform gives false, and a null or destroyed
    // camera selects the flat comparison of x and y instead of the ray.
    return UI::RectTransformUtility::RectangleContainsScreenPoint(GetNativeObjectLenient<RectTransform>(rect),
                                                                  *screenPoint, GetNativeObjectLenient<Camera>(cam));
}

// A static call with lenient arguments: value is written on every path, with the point itself
// where no snapping applies.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(Vector2f* point, ScriptingObject* elementTransform,
                                                         ScriptingObject* canvas, Vector2f* value)
{
    *value = UI::RectTransformUtility::PixelAdjustPoint(*point, GetNativeObjectLenient<Transform>(elementTransform),
                                                        GetNativeObjectLenient<Canvas>(canvas));
}

// The rectangle comes back through value, which is written even when both objects are null, so the
// caller never reads an unset result.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(ScriptingObject* rectTransform, ScriptingObject* canvas,
                                                        Rectf* value)
{
    *value = UI::RectTransformUtility::PixelAdjustRect(GetNativeObjectLenient<RectTransform>(rectTransform),
                                                       GetNativeObjectLenient<Canvas>(canvas));
}

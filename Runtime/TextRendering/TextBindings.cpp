// The natives of the managed GUIText, Font and TextGenerator. A TextGenerator keeps
// its NativeTextGenerator in m_Ptr (made by Init, freed by Dispose_cpp); a
// generator without one raises NullReferenceException "GetRef".
#include "Runtime/TextRendering/TextBindings.h"

#include <mutex>
#include <string>
#include <vector>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/TextRendering/TextScriptingClasses.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
const char kGetRef[] = "GetRef";

// Guards s_Finalized, which TextGenerator_Dispose_cpp fills from other threads and
// ReleaseTextGeneratorsFinalizedByScripts empties.
std::mutex s_FinalizedLock;
std::vector<NativeTextGenerator*> s_Finalized;  // freed on the main thread

// The shared body of the three list getters; the member pointer selects the array. The list is
// checked before the generator, so a null list raises the argument exception even on a disposed
// generator.
template<class Record>
void FillList(ScriptingObject* self, ScriptingObject* list, ScriptingClass* elementClass,
              const dynamic_array<Record>& (NativeTextGenerator::*records)() const)
{
    if (list == nullptr)
    {
        RaiseArgumentException("The results list cannot be null");
        return;
    }
    NativeTextGenerator* generator = GetNativeHandleOrRaise<NativeTextGenerator>(self, kGetRef);
    if (generator == nullptr)
        return;
    const dynamic_array<Record>& source = (generator->*records)();
    // The element size is that of the native record, so Record and the managed elementClass must
    // keep the same layout.
    FillScriptingList(list, elementClass, int32_t(sizeof(Record)), source.data(), int32_t(source.size()));
}
}

// Reading this property can change the label: the material found is replaced by the label's own
// instance, which is then stored. The built-in Font.mat stands in when neither the label nor a
// font supplies one.
ScriptingObject* GUIText_get_material(ScriptingObject* self)
{
    GUIText* text = GetNativeSelf<GUIText>(self);
    if (text == nullptr)
        return nullptr;
    Material* material = text->GetMaterial();
    if (material == nullptr)
        material = GetBuiltinResourceManager().GetResource<Material>("Font.mat");
    if (material == nullptr)
        return nullptr;
    // Scripts change the label's own copy, never the shared material.
    Material* instance = Material::GetInstantiatedMaterial(material, *text, false);
    // Stores the instance only when it differs from the material passed in, so a label that
    // already has its own copy is left as it is.
    if (instance != material)
        text->SetMaterial(instance);
    return GetOrCreateScriptingWrapper(instance);
}

// Returns the font's own material without copying it, unlike GUIText_get_material, so a script's
// change shows in everything that draws with that material.
ScriptingObject* Font_get_material(ScriptingObject* self)
{
    Font* font = GetNativeSelf<Font>(self);
    if (font == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(static_cast<Material*>(font->GetMaterial()));
}

// Takes a single UTF-16 unit, so a character above U+FFFF cannot be asked for in one call. Without
// a native font the answer is false.
ScriptingBool Font_HasCharacter(ScriptingObject* self, uint16_t c)
{
    Font* font = GetNativeSelf<Font>(self);
    return font != nullptr && font->HasCharacter(c, 0, 0);
}

ScriptingBool Font_get_dynamic(ScriptingObject* self)
{
    Font* font = GetNativeSelf<Font>(self);
    return font != nullptr && font->IsDynamic();
}

// Without a native font this gives 0 rather than raising an exception itself.
int32_t Font_get_fontSize(ScriptingObject* self)
{
    Font* font = GetNativeSelf<Font>(self);
    return font != nullptr ? font->GetFontSize() : 0;
}

void TextGenerator_Init(ScriptingObject* self)
{
    if (self == nullptr)
    {
        RaiseNullException("%s", kGetRef);
        return;
    }
    // A second Init would leak the first generator: it keeps it instead.
    if (ScriptingObjectGetNativeHandle(self) != nullptr)
        return;
    // The kMemFont label here has to match the one in both TAVIX_DELETE calls that free
    // generators.
    ScriptingObjectSetNativeHandle(self, TAVIX_NEW(NativeTextGenerator, kMemFont)());
}

// Does nothing when there is no generator, so it can be called again, for example by a finalizer
// after an explicit Dispose.
void TextGenerator_Dispose_cpp(ScriptingObject* self)
{
    NativeTextGenerator* generator = GetNativeHandle<NativeTextGenerator>(self);
    if (generator == nullptr)
        return;
    // Cleared before the generator is freed or queued, so later calls on the object find no handle
    // instead of a dangling one.
    ScriptingObjectSetNativeHandle(self, nullptr);
    // Off the main thread the generator is only queued; it stays allocated until
    // ReleaseTextGeneratorsFinalizedByScripts runs.
    if (!CurrentThread::IsMainThread())
    {
        std::lock_guard<std::mutex> lock(s_FinalizedLock);
        s_Finalized.push_back(generator);
        return;
    }
    TAVIX_DELETE(generator, kMemFont);
}

// Frees the queued generators and returns how many there were. It has to be called on the main
// thread, and repeatedly, as the queue grows with each generator disposed elsewhere.
size_t ReleaseTextGeneratorsFinalizedByScripts()
{
    std::vector<NativeTextGenerator*> generators;
    {
        std::lock_guard<std::mutex> lock(s_FinalizedLock);
        if (s_Finalized.empty())
            return 0;
        // The swap empties the queue under the lock and the deletes follow outside it, so a
        // disposing thread waits only for the swap.
        generators.swap(s_Finalized);
    }
    for (NativeTextGenerator* generator : generators)
        TAVIX_DELETE(generator, kMemFont);
    return generators.size();
}

// Packs the managed arguments into TextGenerationSettings and runs the layout on the caller's
// thread. Returns whether the generator is valid afterwards; color must not be null.
ScriptingBool TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObject* self, ScriptingString* str, ScriptingObject* font, ColorRGBAf* color, int32_t fontSize,
    float scaleFactor, float lineSpacing, int32_t style, ScriptingBool richText, ScriptingBool resizeTextForBestFit,
    int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow,
    ScriptingBool updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY,
    ScriptingBool generateOutOfBounds, ScriptingBool alignByGeometry)
{
    NativeTextGenerator* generator = GetNativeHandleOrRaise<NativeTextGenerator>(self, kGetRef);
    if (generator == nullptr)
        return false;
    // This local string owns the bytes that Populate reads, and its length is passed along, so a
    // zero character does not end the text.
    const std::string text = ScriptingStringToUTF8(str);
    TextGenerationSettings settings;
    settings.color = ColorRGBA32(*color);
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.style = style;
    settings.richText = richText;
    settings.bestFit = resizeTextForBestFit;
    settings.minSize = resizeTextMinSize;
    settings.maxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverFlow;
    settings.horizontalOverflow = horizontalOverflow;
    // Makes an overflowing axis report the measured text size, which scripts then read through
    // rectExtents.
    settings.measuredBounds = updateBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.keepOverflowingLines = generateOutOfBounds;
    settings.geometryAlignment = alignByGeometry;
    // An argument that does not resolve to a Font becomes null here, and Populate answers that
    // with false instead of an exception.
    Font* native = dynamic_object_cast<Font>(GetNativeObjectLenient<Object>(font));
    return generator->Populate(text.data(), text.size(), native, settings);
}

// Reports the rectangle of the last completed Populate, at the origin and in scaled units: a box
// 100 wide at scale factor 2 reads as about 200. Without a generator, value is left unwritten.
void TextGenerator_INTERNAL_get_rectExtents(ScriptingObject* self, Rectf* value)
{
    NativeTextGenerator* generator = GetNativeHandleOrRaise<NativeTextGenerator>(self, kGetRef);
    if (generator == nullptr)
        return;
    *value = Rectf(0.0f, 0.0f, generator->GetExtentsWidth(), generator->GetExtentsHeight());
}

// Gives 0 both after raising for a missing generator and when the last Populate was not valid.
int32_t TextGenerator_get_vertexCount(ScriptingObject* self)
{
    NativeTextGenerator* generator = GetNativeHandleOrRaise<NativeTextGenerator>(self, kGetRef);
    return generator != nullptr ? generator->GetVertexCount() : 0;
}

int32_t TextGenerator_get_lineCount(ScriptingObject* self)
{
    NativeTextGenerator* generator = GetNativeHandleOrRaise<NativeTextGenerator>(self, kGetRef);
    return generator != nullptr ? generator->GetLineCount() : 0;
}

// The scripting class and the getter are chosen separately, so they must name the same record; the
// compiler cannot check the pair.
void TextGenerator_GetVerticesInternal(ScriptingObject* self, ScriptingObject* vertices)
{
    FillList(self, vertices, GetTextScriptingClasses().uiVertex, &NativeTextGenerator::GetVertices);
}

// Caret positions went through the same offset and y flip as the vertices, so the two lists line
// up.
void TextGenerator_GetCharactersInternal(ScriptingObject* self, ScriptingObject* characters)
{
    FillList(self, characters, GetTextScriptingClasses().uiCharInfo, &NativeTextGenerator::GetCharacters);
}

// Each line's topY is y-up and relative to the pivot too, so lower lines have smaller values.
void TextGenerator_GetLinesInternal(ScriptingObject* self, ScriptingObject* lines)
{
    FillList(self, lines, GetTextScriptingClasses().uiLineInfo, &NativeTextGenerator::GetLines);
}

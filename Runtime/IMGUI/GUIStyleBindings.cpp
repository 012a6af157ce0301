// The natives of the managed GUIStyle and GUIStyleState. Each managed
// object keeps its native record in its first field; a call that needs the
// record and finds no object, no record or a null raw style pointer raises
// NullReferenceException "GetRef". Records are freed on the main thread
// (finalizers run on the runtime's own thread, possibly while a pass reads
// the record).
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIContentConversion.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The text passed with every null raise here, whether the record was looked up through a managed
// object or through a raw pointer. Callers still test for null after a raise and leave with a
// neutral result, so no native goes on to touch a missing record if the raise returns.
const char kStyleGetRef[] = "GetRef";

// Instance natives reach their record through this helper. The handle carries no type that is
// checked here, so it must be called only on objects whose handle was stored as a GUIStyle.
GUIStyle* StyleOf(ScriptingObject* self)
{
    return GetNativeHandleOrRaise<GUIStyle>(self, kStyleGetRef);
}

// For the natives that receive the style's address instead of the managed object. Only zero is
// detected, so the managed side has to keep the owning style alive until the call returns.
GUIStyle* RawStyle(intptr_t pointer)
{
    GUIStyle* style = reinterpret_cast<GUIStyle*>(pointer);
    if (style == nullptr)
        RaiseNullException("%s", kStyleGetRef);
    return style;
}

GUIStyleState* StateOf(ScriptingObject* self)
{
    return GetNativeHandleOrRaise<GUIStyleState>(self, kStyleGetRef);
}

// Takes void* to fit the callback that ReleaseOnMainThread expects. The cast back to GUIStyle is
// needed for the destructor to run and free members such as the name, and the memory label must
// match the one used in GUIStyle_Init and GUIStyle_InitCopy.
void DeleteGUIStyleRecord(void* record)
{
    GUIStyle* style = static_cast<GUIStyle*>(record);
    TAVIX_DELETE(style, kMemUtility);
}

void DeleteGUIStyleStateRecord(void* record)
{
    GUIStyleState* state = static_cast<GUIStyleState*>(record);
    TAVIX_DELETE(state, kMemUtility);
}

// Turns a stored instance ID into a managed object. The none ID gives null without a lookup, so an
// unset font or background reads as null.
ScriptingObject* WrapperOf(InstanceID instanceID)
{
    return instanceID != kInstanceIDNone ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}

// The counterpart of WrapperOf for the getters that are called while loading. It goes through the
// threaded lookup with the threaded serialization flag, so the two helpers should not be swapped.
ScriptingObject* WrapperOfThreaded(InstanceID instanceID)
{
    return instanceID != kInstanceIDNone ? GetScriptingWrapperForInstanceIDThreaded(instanceID, kThreadedSerialization)
                                         : nullptr;
}

// A plain field's getter and setter (bools stored as 0 or 1).
template<class T, T GUIStyleData::*kField>
T GetStyleField(ScriptingObject* self)
{
    // The field is a template argument, so each getter below compiles to a direct member read.
    // When the record is missing the result is T(), which is 0, 0.0 or false.
    const GUIStyle* style = StyleOf(self);
    return style != nullptr ? style->*kField : T();
}

// Stores the value as given, with no range check. An alignment of 9, for example, is kept and
// reads back as 9, and the alignment factor functions then treat it as 0, 0. Likewise the 500
// limit on font size applies when the line height is computed, not here.
template<class T, T GUIStyleData::*kField>
void SetStyleField(ScriptingObject* self, T value)
{
    if (GUIStyle* style = StyleOf(self))
        style->*kField = value;
}
}

// ---- Life ----

void GUIStyle_Init(ScriptingObject* self)
{
    // Tested before the handle is read, because the handle lives inside the managed object.
    if (self == nullptr)
    {
        RaiseNullException("%s", kStyleGetRef);
        return;
    }
    // A second Init keeps the first record.
    if (ScriptingObjectGetNativeHandle(self) == nullptr)
        ScriptingObjectSetNativeHandle(self, TAVIX_NEW(GUIStyle, kMemUtility)());
}

// The source is resolved first, so when both objects are null only the source raises and self is
// left untouched.
void GUIStyle_InitCopy(ScriptingObject* self, ScriptingObject* other)
{
    const GUIStyle* source = StyleOf(other);
    if (source == nullptr)
        return;
    if (self == nullptr)
    {
        RaiseNullException("%s", kStyleGetRef);
        return;
    }
    // An existing record is overwritten in place rather than replaced. State and offset pointers
    // handed out earlier for this style therefore stay valid and now show the copied values.
    if (GUIStyle* existing = GetNativeHandle<GUIStyle>(self))
        *existing = *source;
    else
        ScriptingObjectSetNativeHandle(self, TAVIX_NEW(GUIStyle, kMemUtility)(*source));
}

void GUIStyle_Cleanup(ScriptingObject* self)
{
    // Uses the lookup that does not raise, since a style that was never initialised or is already
    // cleaned up is a normal case here.
    GUIStyle* style = GetNativeHandle<GUIStyle>(self);
    if (style == nullptr)
        return;
    // The handle is cleared before the record is queued for deletion. A second Cleanup then finds
    // null and returns, so the record is released once, and later calls on the object raise
    // instead of reaching freed memory.
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&DeleteGUIStyleRecord, style);
}

// ---- Name and sub-records ----

ScriptingString* GUIStyle_get_name(ScriptingObject* self)
{
    const GUIStyle* style = StyleOf(self);
    // The length is passed explicitly, so the name does not depend on a terminator. It counts
    // UTF-8 bytes, not characters: a name of one "é" has length 2.
    return style != nullptr ? ScriptingStringNewWithLength(style->m_Name.data(), style->m_Name.size()) : nullptr;
}

void GUIStyle_set_name(ScriptingObject* self, ScriptingString* value)
{
    if (GUIStyle* style = StyleOf(self))
        style->m_Name = ScriptingStringToUTF8(value);
}

// Returns an address inside the style's own record, not a copy. Writes through it change the
// style, it must never be freed on its own, and it dies with the style. Index 4 gives the onNormal
// state, while 8 is out of range and gives 0.
intptr_t GUIStyle_GetStyleStatePtr(ScriptingObject* self, int32_t idx)
{
    GUIStyle* style = StyleOf(self);
    return style != nullptr ? reinterpret_cast<intptr_t>(style->GetState(idx)) : 0;
}

void GUIStyle_AssignStyleState(ScriptingObject* self, int32_t idx, intptr_t srcStyleState)
{
    GUIStyle* style = StyleOf(self);
    if (style == nullptr)
        return;
    // The source is checked before the index, so a null source raises even when the index is out
    // of range.
    const GUIStyleState* source = reinterpret_cast<const GUIStyleState*>(srcStyleState);
    if (source == nullptr)
    {
        RaiseNullException("%s", kStyleGetRef);
        return;
    }
    // Copies the state's values into the style, which keeps no link to the source afterwards. An
    // index outside 0-7 changes nothing and raises nothing.
    if (GUIStyleState* state = style->GetState(idx))
        *state = *source;
}

// Follows the same ownership rule as GUIStyle_GetStyleStatePtr: the address points into the
// style's record. Index 2 gives the padding and 4 gives 0.
intptr_t GUIStyle_GetRectOffsetPtr(ScriptingObject* self, int32_t idx)
{
    GUIStyle* style = StyleOf(self);
    return style != nullptr ? reinterpret_cast<intptr_t>(style->GetOffset(idx)) : 0;
}

void GUIStyle_AssignRectOffset(ScriptingObject* self, int32_t idx, intptr_t srcRectOffset)
{
    GUIStyle* style = StyleOf(self);
    if (style == nullptr)
        return;
    const RectOffset* source = reinterpret_cast<const RectOffset*>(srcRectOffset);
    if (source == nullptr)
    {
        RaiseNullException("%s", kStyleGetRef);
        return;
    }
    // Copies the four-sided values by value; an index outside 0-3 is ignored without an error.
    if (RectOffset* offset = style->GetOffset(idx))
        *offset = *source;
}

// ---- Plain fields ----

int32_t GUIStyle_get_imagePosition(ScriptingObject* self) { return GetStyleField<int32_t, &GUIStyleData::m_ImagePosition>(self); }
void GUIStyle_set_imagePosition(ScriptingObject* self, int32_t value) { SetStyleField<int32_t, &GUIStyleData::m_ImagePosition>(self, value); }
int32_t GUIStyle_get_alignment(ScriptingObject* self) { return GetStyleField<int32_t, &GUIStyleData::m_Alignment>(self); }
void GUIStyle_set_alignment(ScriptingObject* self, int32_t value) { SetStyleField<int32_t, &GUIStyleData::m_Alignment>(self, value); }
ScriptingBool GUIStyle_get_wordWrap(ScriptingObject* self) { return GetStyleField<bool, &GUIStyleData::m_WordWrap>(self); }
// Managed bools arrive as integers, and the comparison reduces them to true or false. A value of 2
// is stored as true and reads back as 1. The other bool setters do the same.
void GUIStyle_set_wordWrap(ScriptingObject* self, ScriptingBool value) { SetStyleField<bool, &GUIStyleData::m_WordWrap>(self, value != 0); }
int32_t GUIStyle_get_clipping(ScriptingObject* self) { return GetStyleField<int32_t, &GUIStyleData::m_Clipping>(self); }
void GUIStyle_set_clipping(ScriptingObject* self, int32_t value) { SetStyleField<int32_t, &GUIStyleData::m_Clipping>(self, value); }
float GUIStyle_get_fixedWidth(ScriptingObject* self) { return GetStyleField<float, &GUIStyleData::m_FixedWidth>(self); }
void GUIStyle_set_fixedWidth(ScriptingObject* self, float value) { SetStyleField<float, &GUIStyleData::m_FixedWidth>(self, value); }
float GUIStyle_get_fixedHeight(ScriptingObject* self) { return GetStyleField<float, &GUIStyleData::m_FixedHeight>(self); }
void GUIStyle_set_fixedHeight(ScriptingObject* self, float value) { SetStyleField<float, &GUIStyleData::m_FixedHeight>(self, value); }
ScriptingBool GUIStyle_get_stretchWidth(ScriptingObject* self) { return GetStyleField<bool, &GUIStyleData::m_StretchWidth>(self); }
void GUIStyle_set_stretchWidth(ScriptingObject* self, ScriptingBool value) { SetStyleField<bool, &GUIStyleData::m_StretchWidth>(self, value != 0); }
ScriptingBool GUIStyle_get_stretchHeight(ScriptingObject* self) { return GetStyleField<bool, &GUIStyleData::m_StretchHeight>(self); }
void GUIStyle_set_stretchHeight(ScriptingObject* self, ScriptingBool value) { SetStyleField<bool, &GUIStyleData::m_StretchHeight>(self, value != 0); }
int32_t GUIStyle_get_fontSize(ScriptingObject* self) { return GetStyleField<int32_t, &GUIStyleData::m_FontSize>(self); }
void GUIStyle_set_fontSize(ScriptingObject* self, int32_t value) { SetStyleField<int32_t, &GUIStyleData::m_FontSize>(self, value); }
int32_t GUIStyle_get_fontStyle(ScriptingObject* self) { return GetStyleField<int32_t, &GUIStyleData::m_FontStyle>(self); }
void GUIStyle_set_fontStyle(ScriptingObject* self, int32_t value) { SetStyleField<int32_t, &GUIStyleData::m_FontStyle>(self, value); }
ScriptingBool GUIStyle_get_richText(ScriptingObject* self) { return GetStyleField<bool, &GUIStyleData::m_RichText>(self); }
void GUIStyle_set_richText(ScriptingObject* self, ScriptingBool value) { SetStyleField<bool, &GUIStyleData::m_RichText>(self, value != 0); }

// The vector travels through a pointer instead of a return value. When the record is missing,
// *value keeps what the caller put there.
void GUIStyle_INTERNAL_get_contentOffset(ScriptingObject* self, Vector2f* value)
{
    if (const GUIStyle* style = StyleOf(self))
        *value = style->m_ContentOffset;
}

void GUIStyle_INTERNAL_set_contentOffset(ScriptingObject* self, Vector2f* value)
{
    if (GUIStyle* style = StyleOf(self))
        style->m_ContentOffset = *value;
}

void GUIStyle_INTERNAL_get_Internal_clipOffset(ScriptingObject* self, Vector2f* value)
{
    if (const GUIStyle* style = StyleOf(self))
        *value = style->m_ClipOffset;
}

void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObject* self, Vector2f* value)
{
    if (GUIStyle* style = StyleOf(self))
        style->m_ClipOffset = *value;
}

// ---- Fonts ----

void GUIStyle_SetFontInternal(ScriptingObject* self, ScriptingObject* value)
{
    // Only the instance ID is stored, so the style does not own the font or keep a pointer to it.
    // GetFont resolves the ID when the font is needed.
    if (GUIStyle* style = StyleOf(self))
        style->m_Font.instanceID = GetInstanceIDLenient(value);
}

// Returns the font set on this style only. It does not fall back to the default font as GetFont
// does, so null here does not mean that text has no font.
ScriptingObject* GUIStyle_GetFontInternal(ScriptingObject* self)
{
    const GUIStyle* style = StyleOf(self);
    return style != nullptr ? WrapperOf(style->m_Font.instanceID) : nullptr;
}

ScriptingObject* GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObject* self)
{
    const GUIStyle* style = StyleOf(self);
    return style != nullptr ? WrapperOfThreaded(style->m_Font.instanceID) : nullptr;
}

// Works on one global setting and needs no style. It affects every style without a font of its
// own.
void GUIStyle_SetDefaultFont(ScriptingObject* font)
{
    SetGUIStyleDefaultFont(GetInstanceIDLenient(font));
}

// ---- Measuring and drawing ----

float GUIStyle_Internal_GetLineHeight(intptr_t target)
{
    const GUIStyle* style = RawStyle(target);
    return style != nullptr ? style->GetLineHeight() : 0.0f;
}

void GUIStyle_Internal_Draw(ScriptingObject* content, ScriptingStyleDrawArguments* arguments)
{
    // The style is resolved before the content is converted, so a null target leaves without
    // reading the content.
    const GUIStyle* style = RawStyle(arguments->target);
    if (style == nullptr)
        return;
    style->Draw(GetCurrentGUIState(), arguments->position, GetGUIContentData(content), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(intptr_t target, Rectf* position, ScriptingObject* content,
                                           int32_t controlID, ScriptingBool on)
{
    // Hover, active and focus are not passed here, unlike in GUIStyle_Internal_Draw; the style
    // receives the control ID and the on flag instead.
    if (const GUIStyle* style = RawStyle(target))
        style->DrawWithControlID(GetCurrentGUIState(), *position, GetGUIContentData(content), controlID, on != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(intptr_t target, Rectf* position, ScriptingObject* content,
                                                     int32_t controlID, ScriptingBool on)
{
    // Differs from Internal_Draw2 only in the prefix label flag given to the content conversion.
    if (const GUIStyle* style = RawStyle(target))
        style->DrawWithControlID(GetCurrentGUIState(), *position, GetGUIContentData(content, kGUIContentPrefixLabel),
                                 controlID, on != 0);
}

float GUIStyle_Internal_GetCursorFlashOffset()
{
    const OnGUIDispatcher* dispatcher = GetOnGUIDispatcher();
    // Returns the time of the last input on the display of the current GUI state, not an elapsed
    // duration. Without a dispatcher it is 0.
    return dispatcher != nullptr ? dispatcher->GetLastInputTime(GetCurrentGUIState().m_DisplayIndex) : 0.0f;
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(intptr_t target, Rectf* position, ScriptingObject* content,
                                                int32_t pos, ColorRGBAf* cursorColor)
{
    if (const GUIStyle* style = RawStyle(target))
        style->DrawCursor(GetCurrentGUIState(), *position, GetGUIContentData(content), pos, *cursorColor);
}

void GUIStyle_Internal_DrawWithTextSelection(ScriptingObject* screenContent,
                                             ScriptingStyleTextSelectionArguments* arguments)
{
    const GUIStyle* style = RawStyle(arguments->target);
    if (style == nullptr)
        return;
    const ScriptingStyleTextSelectionArguments& a = *arguments;
    // The selection ends are passed on in the order given, with no sorting or clamping at this
    // level.
    style->DrawWithTextSelection(GetCurrentGUIState(), a.position, GetGUIContentData(screenContent), a.isHover != 0,
                                 a.isActive != 0, a.on != 0, a.hasKeyboardFocus != 0,
                                 a.drawSelectionAsComposition != 0, a.firstSelected, a.lastSelected, a.cursorColor,
                                 a.selectionColor);
}

// The result is written on every path, so the caller gets (0, 0) and not stale data when the
// target is null.
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t target, Rectf* position,
                                                            ScriptingObject* content, int32_t cursorStringIndex,
                                                            Vector2f* ret)
{
    const GUIStyle* style = RawStyle(target);
    *ret = style != nullptr
               ? style->GetCursorPixelPosition(GetCurrentGUIState(), *position, GetGUIContentData(content),
                                               cursorStringIndex)
               : Vector2f(0.0f, 0.0f);
}

int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(intptr_t target, Rectf* position,
                                                             ScriptingObject* content, Vector2f* cursorPixelPosition)
{
    const GUIStyle* style = RawStyle(target);
    // The reverse mapping of GetCursorPixelPosition. The 0 given for a null target is also a valid
    // index, so the return value alone does not signal failure.
    return style != nullptr ? style->GetCursorStringIndex(GetCurrentGUIState(), *position,
                                                          GetGUIContentData(content), *cursorPixelPosition)
                            : 0;
}

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(intptr_t target, ScriptingString* text, float width)
{
    const GUIStyle* style = RawStyle(target);
    if (style == nullptr)
        return 0;
    const uint16_t* units = nullptr;
    const int32_t length = ScriptingStringGetUTF16(text, &units);
    // This string is local and serves only the measuring call below. Unlike most measuring natives
    // this one needs no current GUI state, because a width and a style are enough.
    UTF16String borrowed;
    borrowed.BorrowManagedString(units, length);
    return style->GetNumCharactersThatFitWithinWidth(borrowed, width);
}

void GUIStyle_Internal_CalcSize(intptr_t target, ScriptingObject* content, Vector2f* ret)
{
    const GUIStyle* style = RawStyle(target);
    *ret = style != nullptr ? style->CalcSize(GetCurrentGUIState(), GetGUIContentData(content)) : Vector2f(0.0f, 0.0f);
}

// A limit of 0 or less on an axis means no limit there, so a maxSize of (200, 0) constrains the
// width alone.
void GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(intptr_t target, ScriptingObject* content,
                                                             Vector2f* maxSize, Vector2f* ret)
{
    const GUIStyle* style = RawStyle(target);
    *ret = style != nullptr
               ? style->CalcSizeWithConstraints(GetCurrentGUIState(), GetGUIContentData(content), *maxSize)
               : Vector2f(0.0f, 0.0f);
}

float GUIStyle_Internal_CalcHeight(intptr_t target, ScriptingObject* content, float width)
{
    const GUIStyle* style = RawStyle(target);
    return style != nullptr ? style->CalcHeight(GetCurrentGUIState(), GetGUIContentData(content), width) : 0.0f;
}

void GUIStyle_Internal_CalcMinMaxWidth(intptr_t target, ScriptingObject* content, float* minWidth, float* maxWidth)
{
    // The outputs are left alone when the target is null, and also when there is no text module.
    // Callers should set both to sensible values first.
    if (const GUIStyle* style = RawStyle(target))
        style->CalcMinMaxWidth(GetCurrentGUIState(), GetGUIContentData(content), *minWidth, *maxWidth);
}

// ---- GUIStyleState ----

void GUIStyleState_Init(ScriptingObject* self)
{
    if (self == nullptr)
    {
        RaiseNullException("%s", kStyleGetRef);
        return;
    }
    // Creates a standalone state that belongs to this managed object. As with styles, a repeated
    // Init keeps the existing record and its values.
    if (ScriptingObjectGetNativeHandle(self) == nullptr)
        ScriptingObjectSetNativeHandle(self, TAVIX_NEW(GUIStyleState, kMemUtility)());
}

// Frees the record as a separate allocation, so it may run only on objects whose state came from
// GUIStyleState_Init. A pointer from GUIStyle_GetStyleStatePtr lies inside a style and is freed
// with it.
void GUIStyleState_Cleanup(ScriptingObject* self)
{
    GUIStyleState* state = GetNativeHandle<GUIStyleState>(self);
    if (state == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&DeleteGUIStyleStateRecord, state);
}

ScriptingObject* GUIStyleState_GetBackgroundInternal(ScriptingObject* self)
{
    const GUIStyleState* state = StateOf(self);
    // Looks up the stored ID directly, without the check for a live or loadable texture that
    // decides whether a state is drawn.
    return state != nullptr ? WrapperOf(state->background.instanceID) : nullptr;
}

ScriptingObject* GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObject* self)
{
    const GUIStyleState* state = StateOf(self);
    return state != nullptr ? WrapperOfThreaded(state->background.instanceID) : nullptr;
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObject* self, ColorRGBAf* value)
{
    // Writes straight into the record behind the handle. If that handle points into a style, the
    // style's own text colour changes with it.
    if (GUIStyleState* state = StateOf(self))
        state->textColor = *value;
}

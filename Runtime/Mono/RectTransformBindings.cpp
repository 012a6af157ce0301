// The native side of TavixEngine.RectTransform's bound members: the layout
// values and the rectangle. Setters go through RectTransform, which ignores
// a value within its tolerance of the current one and otherwise updates the
// layout. Conventions (receiver rule, raising):
// Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
// The getter is a template argument, so its type must match exactly: a const member returning
// const Vector2f&. When GetNativeSelf gives null nothing is written, and the caller's storage
// keeps what it held.
template<const Vector2f& (RectTransform::*kGet)() const>
void GetValue(ScriptingObject* self, Vector2f* value)
{
    if (RectTransform* rect = GetNativeSelf<RectTransform>(self))
        *value = (rect->*kGet)();
}

// The vector is read only once the native object is found, and it is passed on by reference, so
// value must point to a valid Vector2f for the whole call.
template<void (RectTransform::*kSet)(const Vector2f&)>
void SetValue(ScriptingObject* self, const Vector2f* value)
{
    if (RectTransform* rect = GetNativeSelf<RectTransform>(self))
        (rect->*kSet)(*value);
}
}

// A Rectf does not fit GetValue's Vector2f signature, so the same steps are written out here, with
// value again left alone when there is no native object.
void RectTransform_INTERNAL_get_rect(ScriptingObject* self, Rectf* value)
{
    if (RectTransform* rect = GetNativeSelf<RectTransform>(self))
        *value = rect->GetRect();
}

void RectTransform_INTERNAL_get_anchorMin(ScriptingObject* self, Vector2f* value)
{
    GetValue<&RectTransform::GetAnchorMin>(self, value);
}

void RectTransform_INTERNAL_get_anchorMax(ScriptingObject* self, Vector2f* value)
{
    GetValue<&RectTransform::GetAnchorMax>(self, value);
}

void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObject* self, Vector2f* value)
{
    GetValue<&RectTransform::GetAnchoredPosition>(self, value);
}

void RectTransform_INTERNAL_get_sizeDelta(ScriptingObject* self, Vector2f* value)
{
    GetValue<&RectTransform::GetSizeDelta>(self, value);
}

void RectTransform_INTERNAL_get_pivot(ScriptingObject* self, Vector2f* value)
{
    GetValue<&RectTransform::GetPivot>(self, value);
}

void RectTransform_INTERNAL_set_anchorMin(ScriptingObject* self, Vector2f* value)
{
    SetValue<&RectTransform::SetAnchorMin>(self, value);
}

// Each property is a call of its own: a script that moves both anchors goes through SetAnchorMin
// and then SetAnchorMax, so the layout can be updated twice, with one new and one old anchor in
// between.
void RectTransform_INTERNAL_set_anchorMax(ScriptingObject* self, Vector2f* value)
{
    SetValue<&RectTransform::SetAnchorMax>(self, value);
}

void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObject* self, Vector2f* value)
{
    SetValue<&RectTransform::SetAnchoredPosition>(self, value);
}

void RectTransform_INTERNAL_set_sizeDelta(ScriptingObject* self, Vector2f* value)
{
    SetValue<&RectTransform::SetSizeDelta>(self, value);
}

void RectTransform_INTERNAL_set_pivot(ScriptingObject* self, Vector2f* value)
{
    SetValue<&RectTransform::SetPivot>(self, value);
}

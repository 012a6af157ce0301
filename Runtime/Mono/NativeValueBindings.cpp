// The managed classes that own a native value which is no engine object:
// AnimationCurve, Gradient and RectOffset. The constructor's Init creates
// the value and keeps its address in the object's first field; the
// finaliser's Cleanup frees it. Also the edge accessors of RectOffset.

#include "Runtime/Mono/NativeValueBindings.h"

#include <atomic>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// Finalisers free curves on the runtime's own thread.
std::atomic<int32_t> s_ScriptCurveCount{0};

template<class Native>
void InitNative(ScriptingObject* self, int32_t label)
{
    if (self == nullptr || ScriptingObjectGetNativeHandle(self) != nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, TAVIX_NEW(Native, label)());
}

template<class Native>
void CleanupNative(ScriptingObject* self, int32_t label)
{
    Native* native = static_cast<Native*>(ScriptingObjectGetNativeHandle(self));
    if (native == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    TAVIX_DELETE(native, label);
}

RectOffset* Offset(ScriptingObject* self)
{
    RectOffset* offset = static_cast<RectOffset*>(ScriptingObjectGetNativeHandle(self));
    if (offset == nullptr)
        RaiseNullException("GetRef");
    return offset;
}
}

int32_t GetScriptAnimationCurveCount()
{
    return s_ScriptCurveCount.load();
}

void AnimationCurve_Init(ScriptingObject* self, ScriptingArray* keys)
{
    if (self != nullptr && ScriptingObjectGetNativeHandle(self) == nullptr)
        s_ScriptCurveCount.fetch_add(1);
    InitNative<AnimationCurve>(self, kMemAnimation);
    AnimationCurve* curve = static_cast<AnimationCurve*>(ScriptingObjectGetNativeHandle(self));
    const int32_t count = ScriptingArrayLength(keys);
    if (curve != nullptr && count > 0)
    {
        const auto* first = static_cast<const AnimationCurve::Keyframe*>(
            ScriptingArrayElementAddress(keys, 0, int32_t(sizeof(AnimationCurve::Keyframe))));
        curve->Assign(first, first + count);
    }
}

void AnimationCurve_Cleanup(ScriptingObject* self)
{
    if (self != nullptr && ScriptingObjectGetNativeHandle(self) != nullptr)
        s_ScriptCurveCount.fetch_sub(1);
    CleanupNative<AnimationCurve>(self, kMemAnimation);
}

void Gradient_Init(ScriptingObject* self)
{
    InitNative<GradientNEW>(self, kMemScriptingNativeRuntime);
}

void Gradient_Cleanup(ScriptingObject* self)
{
    CleanupNative<GradientNEW>(self, kMemScriptingNativeRuntime);
}

void RectOffset_Init(ScriptingObject* self)
{
    InitNative<RectOffset>(self, kMemScriptingNativeRuntime);
}

void RectOffset_Cleanup(ScriptingObject* self)
{
    // Only an owning RectOffset calls it (one a style hands out points into
    // the style); the record may be read by a GUI pass while the finaliser
    // runs, so it is freed on the main thread.
    RectOffset* offset = static_cast<RectOffset*>(ScriptingObjectGetNativeHandle(self));
    if (offset == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(
        [](void* record) {
            RectOffset* owned = static_cast<RectOffset*>(record);
            TAVIX_DELETE(owned, kMemScriptingNativeRuntime);
        },
        offset);
}

int32_t RectOffset_get_left(ScriptingObject* self) { RectOffset* o = Offset(self); return o != nullptr ? o->left : 0; }
int32_t RectOffset_get_right(ScriptingObject* self) { RectOffset* o = Offset(self); return o != nullptr ? o->right : 0; }
int32_t RectOffset_get_top(ScriptingObject* self) { RectOffset* o = Offset(self); return o != nullptr ? o->top : 0; }
int32_t RectOffset_get_bottom(ScriptingObject* self) { RectOffset* o = Offset(self); return o != nullptr ? o->bottom : 0; }
// Margins are any integers a script or stored data gives: their sums wrap
// as the script's own integer addition does, rather than overflowing.
static int32_t WrappingSum(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t RectOffset_get_horizontal(ScriptingObject* self)
{
    RectOffset* o = Offset(self);
    return o != nullptr ? WrappingSum(o->left, o->right) : 0;
}
int32_t RectOffset_get_vertical(ScriptingObject* self)
{
    RectOffset* o = Offset(self);
    return o != nullptr ? WrappingSum(o->top, o->bottom) : 0;
}
void RectOffset_set_left(ScriptingObject* self, int32_t value) { if (RectOffset* o = Offset(self)) o->left = value; }
void RectOffset_set_right(ScriptingObject* self, int32_t value) { if (RectOffset* o = Offset(self)) o->right = value; }
void RectOffset_set_top(ScriptingObject* self, int32_t value) { if (RectOffset* o = Offset(self)) o->top = value; }
void RectOffset_set_bottom(ScriptingObject* self, int32_t value) { if (RectOffset* o = Offset(self)) o->bottom = value; }

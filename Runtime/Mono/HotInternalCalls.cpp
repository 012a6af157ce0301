/*
 * Walks a fixed table of managed names and native functions and registers each pair with Mono as a
 * raw internal call.
 */
#include "Runtime/Mono/HotInternalCalls.h"

#include <mono/metadata/loader.h>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
struct HotCall
{
    const char* name;
    const void* function;
};

// One pair of tokens gives both halves of an entry: (Screen, get_width) becomes the name
// "TavixEngine.Screen::get_width" and the address of Screen_get_width, so the two cannot drift
// apart.
#define TAVIX_HOT_CALL(klass, method) {"TavixEngine." #klass "::" #method, reinterpret_cast<const void*>(&klass##_##method)}

// A function listed here must stay short and never block: its thread remains in managed mode, and
// a garbage collection would have to wait for it.
const HotCall kHotCalls[] = {
    TAVIX_HOT_CALL(Transform, INTERNAL_get_position),
    TAVIX_HOT_CALL(Transform, INTERNAL_set_position),
    TAVIX_HOT_CALL(Transform, INTERNAL_get_localPosition),
    TAVIX_HOT_CALL(Transform, INTERNAL_set_localPosition),
    TAVIX_HOT_CALL(Transform, INTERNAL_get_rotation),
    TAVIX_HOT_CALL(Transform, INTERNAL_set_rotation),
    TAVIX_HOT_CALL(Transform, INTERNAL_get_localRotation),
    TAVIX_HOT_CALL(Transform, INTERNAL_set_localRotation),
    TAVIX_HOT_CALL(Transform, INTERNAL_get_localScale),
    TAVIX_HOT_CALL(Transform, INTERNAL_set_localScale),
    TAVIX_HOT_CALL(Component, get_transform),
    TAVIX_HOT_CALL(GameObject, get_transform),
    TAVIX_HOT_CALL(Component, GetComponentFastPath),
    TAVIX_HOT_CALL(GameObject, GetComponentFastPath),
    // Read every frame by the canvas scaler: a field of the screen manager.
    TAVIX_HOT_CALL(Screen, get_width),
    TAVIX_HOT_CALL(Screen, get_height),
};
}

void RegisterHotInternalCallsWithoutTransition()
{
    for (const HotCall& call : kHotCalls)
        mono_dangerous_add_raw_internal_call(call.name, call.function);
}

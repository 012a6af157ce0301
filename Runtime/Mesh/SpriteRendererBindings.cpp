// The native side of TavixEngine.SpriteRenderer's bound members: what the
// renderer shows and its tint. Conventions (receiver rule, raising):
// Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/InternalCallConventions.h"

// Lenient: a null or destroyed sprite clears the renderer's sprite (a
// destroyed sprite's ID would name nothing the renderer could draw).
void SpriteRenderer_SetSprite_INTERNAL(ScriptingObject* self, ScriptingObject* sprite)
{
    SpriteRenderer* renderer = GetNativeSelf<SpriteRenderer>(self);
    if (renderer == nullptr)
        return;
    Object* native = GetNativeObjectLenient<Object>(sprite);
    renderer->SetSprite(native != nullptr ? native->GetInstanceID() : kInstanceIDNone);
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (SpriteRenderer* renderer = GetNativeSelf<SpriteRenderer>(self))
        *value = renderer->GetColor();
}

// The colour is read by the next draw; nothing else needs to hear of it.
void SpriteRenderer_INTERNAL_set_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (SpriteRenderer* renderer = GetNativeSelf<SpriteRenderer>(self))
        renderer->SetColor(*value);
}

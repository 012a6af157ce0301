// The native side of TavixEngine.Sprite's and TavixEngine.Sprites.DataUtility's
// bound members: a sprite's rectangles, border and atlas placement. Results
// travel through the by-reference value. Conventions (receiver rule,
// raising): Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Textures/Sprite.h"

namespace
{
// The two low packing bits are 1 for a tightly packed sprite: its texture
// rectangle is then only a bound of an outline, not the drawn area.
constexpr uint32_t kSpritePackingModeMask = 3;
constexpr uint32_t kSpritePackingModeTight = 1;
}

void Sprite_INTERNAL_get_rect(ScriptingObject* self, Rectf* value)
{
    if (Sprite* sprite = GetNativeSelf<Sprite>(self))
        *value = sprite->GetRect();
}

float Sprite_get_pixelsPerUnit(ScriptingObject* self)
{
    Sprite* sprite = GetNativeSelf<Sprite>(self);
    return sprite != nullptr ? sprite->GetPixelsToUnits() : 0.0f;
}

ScriptingObject* Sprite_get_texture(ScriptingObject* self)
{
    Sprite* sprite = GetNativeSelf<Sprite>(self);
    if (sprite == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(PPtr<Object>::FromInstanceID(sprite->GetRenderData().texture.GetInstanceID()));
}

void Sprite_INTERNAL_get_textureRect(ScriptingObject* self, Rectf* value)
{
    Sprite* sprite = GetNativeSelf<Sprite>(self);
    if (sprite == nullptr)
        return;
    const SpriteRenderData& renderData = sprite->GetRenderData();
    if ((renderData.settingsRaw & kSpritePackingModeMask) == kSpritePackingModeTight)
    {
        RaiseTavixException("Sprite is not rectangle-packed. TextureRect is invalid.");
        return;
    }
    *value = renderData.textureRect;
}

void Sprite_INTERNAL_get_border(ScriptingObject* self, Vector4f* value)
{
    if (Sprite* sprite = GetNativeSelf<Sprite>(self))
        *value = sprite->GetBorder();
}

void Sprites_DataUtility_INTERNAL_CALL_GetPadding(ScriptingObject* sprite, Vector4f* value)
{
    if (Sprite* native = GetNativeSelf<Sprite>(sprite))
        *value = native->GetPadding();
}

void Sprites_DataUtility_INTERNAL_CALL_GetOuterUV(ScriptingObject* sprite, Vector4f* value)
{
    if (Sprite* native = GetNativeSelf<Sprite>(sprite))
        *value = native->GetOuterUV();
}

void Sprites_DataUtility_INTERNAL_CALL_GetInnerUV(ScriptingObject* sprite, Vector4f* value)
{
    if (Sprite* native = GetNativeSelf<Sprite>(sprite))
        *value = native->GetInnerUV();
}

// The smallest size a sliced sprite can be drawn at: both borders of each axis.
void Sprites_DataUtility_Internal_GetMinSize(ScriptingObject* sprite, Vector2f* output)
{
    Sprite* native = GetNativeSelf<Sprite>(sprite);
    if (native == nullptr)
        return;
    const Vector4f& border = native->GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}

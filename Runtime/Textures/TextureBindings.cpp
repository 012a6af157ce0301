// The native side of TavixEngine.Texture's, Texture2D's and RenderTexture's
// bound members. Scripts reach a texture's pixels only while it is readable
// (it keeps a CPU copy); sizes, loading and the built-in textures work on
// any texture. Conventions (receiver rule, raising):
// Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Formats whose loaded images are compressed again after decoding (the
// formats 10 to 12 are the compressed ones a loaded image may be asked to
// keep); an unset format counts as 5, which is not.
constexpr int32_t kUnsetTextureFormat = 5;

bool WantsCompressedLoad(const Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    int32_t format = data != nullptr ? data->GetFormat() : texture.GetTextureFormat();
    if (format < 0)
        format = kUnsetTextureFormat;
    return format >= 10 && format <= 12;
}

// The receiver when its pixels may be reached from scripts; null, with the
// engine exception pending, when not (or with the null reference pending for
// a null or destroyed receiver).
Texture2D* GetReadableSelf(ScriptingObject* self)
{
    Texture2D* texture = GetNativeSelf<Texture2D>(self);
    if (texture != nullptr && !texture->IsReadable())
    {
        RaiseTavixException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture->GetName());
        return nullptr;
    }
    return texture;
}
}

int32_t Texture_Internal_GetWidth(ScriptingObject* self)
{
    Texture* texture = GetNativeSelf<Texture>(self);
    return texture != nullptr ? texture->GetDataWidth() : 0;
}

int32_t Texture_Internal_GetHeight(ScriptingObject* self)
{
    Texture* texture = GetNativeSelf<Texture>(self);
    return texture != nullptr ? texture->GetDataHeight() : 0;
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObject* self)
{
    RenderTexture* texture = GetNativeSelf<RenderTexture>(self);
    return texture != nullptr ? texture->GetDataWidth() : 0;
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObject* self)
{
    RenderTexture* texture = GetNativeSelf<RenderTexture>(self);
    return texture != nullptr ? texture->GetDataHeight() : 0;
}

// The managed constructor: storage first, so a texture that cannot exist is
// destroyed before the new wrapper ever names it.
void Texture2D_Internal_Create(ScriptingObject* self, int32_t width, int32_t height, int32_t format,
                               ScriptingBool mipmap, ScriptingBool linear, intptr_t nativeTex)
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
    {
        RaiseTavixException("Failed to create texture because of invalid parameters.");
        return;
    }
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? kTextureCreateMipMap : 0, 1, -1, nativeTex))
    {
        Object::DestroySingleObject(texture);
        RaiseTavixException("Failed to create texture because of invalid parameters.");
        return;
    }
    texture->SetStoredColorSpace(linear ? kTextureColorSpaceLinear : kTextureColorSpaceSRGB);
    ConnectScriptingWrapper(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObject* Texture2D_get_whiteTexture()
{
    Texture2D* texture = GetBuiltinWhiteTexture();
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

ScriptingObject* Texture2D_get_blackTexture()
{
    Texture2D* texture = GetBuiltinBlackTexture();
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void Texture2D_INTERNAL_CALL_GetPixelBilinear(ScriptingObject* self, float u, float v, ColorRGBAf* value)
{
    if (Texture2D* texture = GetReadableSelf(self))
        *value = texture->GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObject* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArray* colors, int32_t miplevel)
{
    Texture2D* texture = GetReadableSelf(self);
    if (texture == nullptr)
        return;
    const ScriptingArrayArgument<ColorRGBAf> pixels = GetScriptingArrayArgument<ColorRGBAf>(colors);
    texture->SetPixels(x, y, blockWidth, blockHeight, pixels.length, pixels.data, miplevel, 0);
}

// Loading replaces the texture's contents and size, so it needs no readable
// texture (and may make the texture unreadable).
ScriptingBool Texture2D_LoadImage(ScriptingObject* self, ScriptingArray* data, ScriptingBool markNonReadable)
{
    Texture2D* texture = GetNativeSelf<Texture2D>(self);
    if (texture == nullptr)
        return false;
    const ScriptingArrayArgument<uint8_t> bytes = GetScriptingArrayArgument<uint8_t>(data);
    return LoadImageIntoTexture(*texture, bytes.data, size_t(bytes.length), WantsCompressedLoad(*texture),
                                markNonReadable != 0);
}

void Texture2D_Apply(ScriptingObject* self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    if (Texture2D* texture = GetReadableSelf(self))
        texture->Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

// The GUI's drawing resources: the clip texture the GUI shaders sample to
// cut pixels outside the clip rectangle, and the three GUI materials. Made
// on first use and kept; looked up by instance ID, so resources destroyed
// behind our back (a test's clean-up) are made again.
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
const int32_t kHiddenAndNeverSaved = 61;
const int32_t kClipTextureSize = 16;

PPtr<Texture2D> s_ClipTexture;
PPtr<Material> s_BlitMaterial;
PPtr<Material> s_ClipMaterial;
PPtr<Material> s_ClipTextMaterial;

// The handle converts to null once its object is gone, so an object destroyed elsewhere is not
// destroyed twice. Emptying the handle afterwards lets the next getter call build a new object.
template<class T>
void DestroyKept(PPtr<T>& kept)
{
    if (T* object = kept)
        Object::DestroySingleObject(object);
    kept = PPtr<T>();
}

// The resources live until the engine shuts down.
void CleanupGUIDrawingResources(void*)
{
    ReleaseGUIDrawingResources();
}

// The registration takes a start-up step as well; there is nothing to prepare, as each resource is
// made when first asked for.
void NoInitialization(void*) {}

RuntimeInitializeAndCleanup s_GUIDrawingResourcesCleanup(NoInitialization, CleanupGUIDrawingResources, 0);

// Returns the kept material while its object lives, otherwise builds one from the named built-in
// shader. A missing shader gives null and leaves the handle as it was, so the next call tries
// again.
Material* MaterialOf(PPtr<Material>& kept, const char* shaderName)
{
    if (Material* material = kept)
        return material;
    // Done before the material exists, so that the clip mask is already bound under its global
    // name when something draws with the new material.
    EnsureGUIClipTexture();
    Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateFromShader(shader, kHiddenAndNeverSaved);
    kept = PPtr<Material>(material);
    return material;
}
}

// Also destroys materials handed in through SetGUIDrawingMaterials, as they sit in the same
// handles.
void ReleaseGUIDrawingResources()
{
    DestroyKept(s_BlitMaterial);
    DestroyKept(s_ClipMaterial);
    DestroyKept(s_ClipTextMaterial);
    DestroyKept(s_ClipTexture);
}

void SetGUIDrawingMaterials(Material* blit, Material* clip, Material* clipText)
{
    EnsureGUIClipTexture();
    s_BlitMaterial = PPtr<Material>(blit);
    s_ClipMaterial = PPtr<Material>(clip);
    s_ClipTextMaterial = PPtr<Material>(clipText);
}

// The handle is set only after the texture is fully built. When initialisation fails the half-made
// object is destroyed and null returned, so a later call starts afresh.
Texture2D* EnsureGUIClipTexture()
{
    if (Texture2D* texture = s_ClipTexture)
        return texture;
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHiddenAndNeverSaved);
    texture->SetName("TavixGUIClip");
    if (!texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1, -1, 0))
    {
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetStoredColorSpaceNoDirty(0);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    // Opaque inside, a transparent one-texel border: clamped sampling then
    // makes everything outside the mapped rectangle transparent.
    SharedTextureData* data = texture->GetWritableTextureData();
    // The size test keeps the loop from writing past the buffer.
    if (data != nullptr && data->GetData().size() >= size_t(kClipTextureSize * kClipTextureSize))
    {
        uint8_t* texels = data->GetData().data();
        // Of the 16 x 16 texels, those with x and y in 1..14 become 255 (196 texels) and the 60 on
        // the border become 0.
        for (int32_t y = 0; y < kClipTextureSize; ++y)
            for (int32_t x = 0; x < kClipTextureSize; ++x)
                texels[y * kClipTextureSize + x] =
                    (x != 0 && y != 0 && x != kClipTextureSize - 1 && y != kClipTextureSize - 1) ? 255 : 0;
    }
    // Has to follow the fill, as it passes on the texels written above.
    texture->UpdateImageData();
    s_ClipTexture = PPtr<Texture2D>(texture);
    // Runs only on creation, so a texture made again after a clean-up also replaces the old one in
    // the global shader properties.
    GetDefaultPassContext().properties.SetTexture(ShaderPropertyName("_GUIClipTexture").GetID(), texture);
    return texture;
}

Material* GetGUIBlitMaterial()
{
    return MaterialOf(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Material* GetGUIClipMaterial()
{
    return MaterialOf(s_ClipMaterial, "Internal-GUITextureClip.shader");
}

Material* GetGUIClipTextMaterial()
{
    return MaterialOf(s_ClipTextMaterial, "Internal-GUITextureClipText.shader");
}

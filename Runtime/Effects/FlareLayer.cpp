/*
 * Connects cameras and lights to the halo and flare managers. A layer adds its camera to the flare
 * manager and removes it again, while lights call through a table of functions that
 * InitializeClass fills and CleanupClass clears. Both walk the table with ForEachLightEntry, so an
 * entry added there is handled at both ends.
 */
#include "Runtime/Effects/FlareLayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lighting/LightingSeams.h"

IMPLEMENT_OBJECT_CLASS(FlareLayer, false)

namespace
{
// The lights' calls, in the seam's shapes.
int32_t SeamAddHalo()
{
    HaloManager* manager = GetHaloManagerPtr();
    return manager != nullptr ? manager->AddHalo() : 0;
}

void SeamUpdateHalo(int32_t handle, const Vector3f& position, uint32_t packedColor, uint32_t layerMask, Light*,
                    float size)
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->UpdateHalo(handle, position, ColorRGBA32(packedColor), layerMask, size);
}

void SeamDeleteHalo(int32_t handle, Light*)
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(handle);
}

int32_t SeamAddFlare()
{
    return FlareManager::Get().AddFlare();
}

void SeamUpdateFlare(int32_t slot, int32_t flareInstanceID, const Vector3f& positionOrDirection, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoredLayers, float brightness,
                     float fadeSpeed)
{
    // An ID that resolves to no Flare gives null here; the slot then keeps its place and goes on
    // fading, but draws nothing.
    Flare* flare = dynamic_object_cast<Flare>(InstanceIDToObject(flareInstanceID));
    FlareManager::Get().UpdateFlare(slot, flare, positionOrDirection, directional, color, int32_t(layerMask),
                                    int32_t(ignoredLayers), brightness, fadeSpeed);
}

void SeamDeleteFlare(int32_t slot)
{
    // A light deleted after the flare manager is gone must not create it again, hence GetIfExists
    // and not Get.
    if (FlareManager* manager = FlareManager::GetIfExists())
        manager->DeleteFlare(slot);
}

template<class Visit>
void ForEachLightEntry(Visit visit)
{
    LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>();
    visit(seams.addHalo, &SeamAddHalo);
    visit(seams.updateHalo, &SeamUpdateHalo);
    visit(seams.deleteHalo, &SeamDeleteHalo);
    visit(seams.addFlare, &SeamAddFlare);
    visit(seams.updateFlare, &SeamUpdateFlare);
    visit(seams.deleteFlare, &SeamDeleteFlare);
}
}

Camera* FlareLayer::GetCamera() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Camera*>(go->QueryComponentExactClassID(kClassCamera)) : nullptr;
}

void FlareLayer::AddToManager()
{
    FlareManager::Get().AddCamera(GetCamera());
}

void FlareLayer::RemoveFromManager()
{
    if (FlareManager* manager = FlareManager::GetIfExists())
        manager->RemoveCamera(GetCamera());
}

void FlareLayer::InitializeClass()
{
    // Made before the table is filled, so that a halo call arriving through an entry finds its
    // manager.
    CreateHaloManager();
    // An entry a host or test filled first is kept.
    ForEachLightEntry([](auto& entry, auto function) {
        if (entry == nullptr)
            entry = function;
    });
}

void FlareLayer::CleanupClass()
{
    // Only entries still holding this file's functions are cleared; one that a host put there
    // stays.
    ForEachLightEntry([](auto& entry, auto function) {
        if (entry == function)
            entry = nullptr;
    });
    DestroyHaloManager();
}

void RenderCameraFlareLayer(Camera& camera)
{
    if (!camera.GetReplacementShader().IsNull())
        return;
    const GameObject* go = camera.GetGameObjectPtr();
    const FlareLayer* layer = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
    if (layer == nullptr || !layer->GetEnabled())
        return;
    // RenderFlares takes no camera and asks the render manager for the current one, so the camera
    // tested above must be that one.
    FlareManager::Get().RenderFlares();
}

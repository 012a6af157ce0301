/*
 * Keeps a light's parameters in a reference-counted SharedLightData block and copies that block
 * before a change while another holder still has it. Loading, reset, setters and transform
 * messages write to the block. Precalc then recomputes its derived values and brings the halo and
 * flare into line with them. Halo and flare are reached through optional function pointers, and
 * the light keeps their handles. While the light is in the manager, transform messages refresh the
 * stored transform; entering the manager refreshes it too, so moves made outside it are not lost.
 */
#include "Runtime/Lighting/Light.h"

#include <cmath>
#include <type_traits>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lighting/LightPropertyBinding.h"
#include "Runtime/Lighting/LightingSeams.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/StoredBitField.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Light, false)

namespace
{
// Layers 1 and 2 never hide a flare.
constexpr uint32_t kFlareIgnoredLayers = 6;

// The cast is unchecked. It holds because InitializeClass registers this handler for kClassLight.
void OnLightTransformChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

// A NaN passes every clamp: it takes the value given instead.
float LightFiniteOr(float value, float fallback)
{
    // Infinities are replaced too, so an infinite range becomes the fallback and not the end of a
    // clamp.
    return std::isfinite(value) ? value : fallback;
}

// Both comparisons are false for a NaN, which would come back unchanged. Callers therefore filter
// NaN out first.
float ClampLight(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
}

// The new block's first reference belongs to this light and is given back in CleanupBeforeDestroy
// or, failing that, in the destructor.
Light::Light(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_LightData(SharedLightData::Create())
{
}

Light::~Light()
{
    // Null once CleanupBeforeDestroy has run, so the reference is dropped only once.
    if (m_LightData != nullptr)
        m_LightData->Release();
}

void Light::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // The block's command-buffer lists go with its last reference.
    if (m_LightData != nullptr)
        m_LightData->Release();
    // Cleared so that the destructor does not release again. Methods that read the block must not
    // run after this point.
    m_LightData = nullptr;
}

// A count of 1 means this light is the sole holder and may write in place. Otherwise the light
// moves to its own copy, and the other holders, such as the records of a finished light cull, go
// on reading the old values. A reference to the block taken before this call may then point at the
// old one, so fetch it again afterwards.
void Light::UnshareLightData()
{
    if (m_LightData->GetRefCount() == 1)
        return;
    SharedLightData* copy = SharedLightData::CreateCopy(*m_LightData);
    m_LightData->Release();
    m_LightData = copy;
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // Reading fills the block in place, so it must be unshared before the data reference below is
    // taken. Writing only reads it and can leave it shared.
    if constexpr (TransferFunction::kIsReading)
        UnshareLightData();
    Super::Transfer(transfer);
    // The version tests further down compare stored data with this number.
    transfer.SetVersion(6);
    SharedLightData& data = *m_LightData;

    // The remap sees the two references; only a write-back changes the
    // block, and only after unsharing.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        PPtr<Texture> cookie = PPtr<Texture>::FromInstanceID(data.cookie);
        PPtr<FlareReference> flare = PPtr<FlareReference>::FromInstanceID(data.flare);
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(flare, "m_Flare");
        // An unchanged pair of references skips the write, which avoids copying a shared block for
        // nothing.
        if (transfer.IsWriteBack() &&
            (cookie.GetInstanceID() != data.cookie || flare.GetInstanceID() != data.flare))
        {
            SharedLightData& writable = GetWritableLightData();
            writable.cookie = cookie.GetInstanceID();
            writable.flare = flare.GetInstanceID();
        }
        return;
    }
    else
    {
        // The order of these calls is the stored layout, so moving one breaks reading of data
        // already written.
        transfer.Transfer(data.type, "m_Type", kLightSettingMetaFlag);
        StoredColorRGBAf color{data.color};
        transfer.Transfer(color, "m_Color", kLightSettingMetaFlag | kVectorNodeFlag);
        transfer.Transfer(data.intensity, "m_Intensity");
        transfer.Transfer(data.range, "m_Range", kLightSettingMetaFlag);
        transfer.Transfer(data.spotAngle, "m_SpotAngle", kLightSettingMetaFlag);
        // Data of version 2 or older has no such field. It is skipped here and derived from the
        // spot angle at the end.
        bool cookieSizeStored = true;
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            cookieSizeStored = !transfer.IsStoredVersionAtMost(2);
        if (cookieSizeStored)
            transfer.Transfer(data.cookieSize, "m_CookieSize");
        transfer.Transfer(data.shadows, "m_Shadows");
        PPtr<Texture> cookie = PPtr<Texture>::FromInstanceID(data.cookie);
        transfer.Transfer(cookie, "m_Cookie");
        // The block holds its flags as numbers while the stored form is a bool, so they pass
        // through locals and are copied back only on reading.
        bool drawHalo = data.drawHalo != 0;
        transfer.Transfer(drawHalo, "m_DrawHalo", kLightSettingMetaFlag);
        bool actuallyLightmapped = data.actuallyLightmapped != 0;
        transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped", 0x800001);
        // Pads after the two bools. Without it the reading position of the flare reference would
        // shift.
        transfer.Align();
        PPtr<FlareReference> flare = PPtr<FlareReference>::FromInstanceID(data.flare);
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(data.renderMode, "m_RenderMode");
        StoredBitField cullingMask{data.cullingMask};
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(data.lightmapping, "m_Lightmapping");
        transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
        if constexpr (TransferFunction::kIsReading)
        {
            data.cookie = cookie.GetInstanceID();
            data.flare = flare.GetInstanceID();
            data.drawHalo = drawHalo ? 1 : 0;
            data.actuallyLightmapped = actuallyLightmapped ? 1 : 0;
        }
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            // Runs after the spot angle has been read: an angle of 30 gives a cookie size of 60.
            if (transfer.IsStoredVersionAtMost(2))
                data.cookieSize = data.spotAngle * 2.0f;
            // Older data stored half the intensity, in gamma space.
            if (transfer.IsStoredVersionAtMost(5))
            {
                // Doubling comes before the conversion: a stored 0.5 becomes 1.0 and is then
                // converted if the active colour space is 1. The conversion is not linear, so
                // swapping the steps would change the result.
                data.intensity *= 2.0f;
                if (GetActiveColorSpace() == 1)
                    data.intensity = LinearToGammaSpace(data.intensity);
            }
        }
    }
}

// The template's body is in this file, so every transfer type used elsewhere needs its
// instantiation here.
template void Light::Transfer(BinaryWrite&);
template void Light::Transfer(BinaryRead&);
template void Light::Transfer(BinaryReadSwapped&);
template void Light::Transfer(VersionedRead&);
template void Light::Transfer(TypeTreeGenerate&);
template void Light::Transfer(ReferenceRemap&);

void Light::Reset()
{
    Super::Reset();
    // The defaults are written into the block, so other holders must be split off first.
    UnshareLightData();
    m_LightData->Reset();
    m_BounceIntensity = 1.0f;
}

// Brings loaded values into the ranges the rest of the code expects. It corrects the block but
// leaves the derived values alone; Precalc recomputes those.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    SharedLightData& data = *m_LightData;

    // 1-2. The cookie's kind: cube maps for point lights, 2D for the others,
    // square for spot lights.
    if (Texture* cookie = PPtr<Texture>::FromInstanceID(data.cookie))
    {
        const bool cube = dynamic_object_cast<Cubemap>(cookie) != nullptr;
        // True on a mismatch either way: a point light with a 2D texture, or another type with a
        // cube map. The cookie is dropped without a message.
        if ((data.type == kLightPoint) != cube)
            data.cookie = kInstanceIDNone;
        else if (data.type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            data.cookie = kInstanceIDNone;
        }
    }
    // 3-4.
    if (data.type < 0)
        data.type = 0;
    else if (data.type > kLightArea)
        data.type = kLightArea;
    // A value outside the three known modes falls back to realtime only.
    if (data.lightmapping != kLightmappingMixed && data.lightmapping != kLightmappingBakedOnly &&
        data.lightmapping != kLightmappingRealtimeOnly)
        data.lightmapping = kLightmappingRealtimeOnly;
    // 5-6. Values that are not numbers take their defaults before the clamps.
    data.range = LightFiniteOr(data.range, 10.0f);
    if (data.range < 0.0f)
        data.range = 0.0f;
    data.spotAngle = LightFiniteOr(data.spotAngle, 30.0f);
    if (data.spotAngle > 179.0f)
        data.spotAngle = 179.0f;
    if (data.spotAngle < 1.0f)
        data.spotAngle = 1.0f;
    data.cookieSize = LightFiniteOr(data.cookieSize, 10.0f);
    if (data.cookieSize < 0.0f)
        data.cookieSize = 0.0f;
    data.intensity = LightFiniteOr(data.intensity, 1.0f);
    ShadowSettings& shadows = data.shadows;
    shadows.m_Bias = ClampLight(LightFiniteOr(shadows.m_Bias, 0.05f), 0.0f, 10.0f);
    shadows.m_NormalBias = ClampLight(LightFiniteOr(shadows.m_NormalBias, 0.4f), 0.0f, 3.0f);
    shadows.m_NearPlane = LightFiniteOr(shadows.m_NearPlane, 0.2f);
    // The lower limit follows the range already corrected above: a range of 10 gives 0.1, a range
    // of 2 gives 0.02, and a range of 0 allows a near plane of 0.
    const float low = std::fmin(0.01f * data.range, 0.1f);
    if (shadows.m_NearPlane < low)
        shadows.m_NearPlane = low;
    else if (shadows.m_NearPlane > 10.0f)
        shadows.m_NearPlane = 10.0f;
}

void Light::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    UnshareLightData();
    // Set after unsharing, so the id goes into this light's own block. Light culling reports
    // errors against it.
    m_LightData->ownerInstanceID = GetInstanceID();
    GameObject* go = GetGameObjectPtr();
    if ((awakeMode & 1) == 0 && GetEnabled() && go != nullptr && go->IsActive())
        m_LightData->UpdateTransform(go->GetTransform());
    // Runs even when the transform was not refreshed, because loading may have changed any
    // parameter.
    Precalc();
}

// The transform is refreshed before the halo and flare are set up, since both take their position
// from the block.
void Light::AddToManager()
{
    UnshareLightData();
    if (GameObject* go = GetGameObjectPtr())
        m_LightData->UpdateTransform(go->GetTransform());
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(*this);
    DeleteHalo();
    DeleteFlare();
}

// Moves are ignored while the light is outside the manager, as AddToManager reads the transform
// afresh.
void Light::OnTransformChanged()
{
    if (!IsAddedToManager())
        return;
    UnshareLightData();
    if (GameObject* go = GetGameObjectPtr())
        m_LightData->UpdateTransform(go->GetTransform());
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_LightData->color = color;
    Precalc();
}

// Infinity is clamped like any large number, so it becomes 8, while NaN becomes 0.
void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    // NaN stays out of the block: it is no intensity at all.
    m_LightData->intensity = std::isnan(intensity) ? 0.0f : ClampLight(intensity, 0.0f, 8.0f);
    Precalc();
}

void Light::Precalc()
{
    // The derived values are written into the block as well, so this needs a sole holder even when
    // no parameter changed.
    UnshareLightData();
    m_LightData->Precalc();
    SetupHalo();
    SetupFlare();
}

// A true result also proves that the game object exists. SetupHalo and SetupFlare rely on this
// when they dereference it.
bool Light::IsShownInScene() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && GetEnabled();
}

void Light::DeleteHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>(); seams.deleteHalo != nullptr)
        seams.deleteHalo(m_HaloHandle, this);
    // Reset even if no delete function is installed, so a later SetupHalo starts from a new
    // handle.
    m_HaloHandle = 0;
}

void Light::DeleteFlare()
{
    // The empty value is -1 here, not 0 as for the halo, so a flare handle of 0 is a real one.
    if (m_FlareHandle == -1)
        return;
    if (LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>(); seams.deleteFlare != nullptr)
        seams.deleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

// Can be called at any time: it creates, updates or removes the halo to match the current state. A
// handle once made is kept and only updated.
void Light::SetupHalo()
{
    const SharedLightData& data = *m_LightData;
    if (data.drawHalo == 0 || !IsShownInScene())
    {
        DeleteHalo();
        return;
    }
    LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : RenderSettings::kDefaultHaloStrength;
    if (m_HaloHandle == 0)
        m_HaloHandle = seams.addHalo != nullptr ? seams.addHalo() : 0;
    // With no add function, or one that returned 0, the light has no halo, and the next call tries
    // again.
    if (m_HaloHandle == 0)
        return;
    // The strength goes through the gamma conversion for the colour, but is used as it is for the
    // size below: strength 0.5 and range 10 give a size of 5.
    const ColorRGBAf color = data.color * data.intensity * LinearToGammaSpace(strength);
    const GameObject& go = *GetGameObjectPtr();
    if (seams.updateHalo != nullptr)
        seams.updateHalo(m_HaloHandle, data.GetPosition(), ConvertColorToRGBA32(color).GetUInt32(),
                         1u << go.GetLayer(), this, strength * data.range);
}

void Light::SetupFlare()
{
    const SharedLightData& data = *m_LightData;
    // The reference must also resolve to an object, so a flare whose asset is gone is removed at
    // the next setup.
    if (data.flare == kInstanceIDNone || InstanceIDToObject(data.flare) == nullptr || !IsShownInScene())
    {
        DeleteFlare();
        return;
    }
    LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>();
    if (m_FlareHandle == -1)
        m_FlareHandle = seams.addFlare != nullptr ? seams.addFlare() : -1;
    if (m_FlareHandle == -1)
        return;
    const bool directional = data.type == kLightDirectional;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float brightness = settings != nullptr ? settings->GetFlareStrength() : RenderSettings::kDefaultFlareStrength;
    const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : RenderSettings::kDefaultFlareFadeSpeed;
    const GameObject& go = *GetGameObjectPtr();
    // A directional light passes its direction in place of a position, and the flag after it tells
    // the receiver which one it got. The layer becomes a single-bit mask: layer 3 gives 8.
    if (seams.updateFlare != nullptr)
        seams.updateFlare(m_FlareHandle, data.flare, directional ? data.GetDirection() : data.GetPosition(),
                          directional, data.color * data.intensity, 1u << go.GetLayer(), kFlareIgnoredLayers,
                          brightness, fadeSpeed);
}

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassLight, kTransformChanged, &OnLightTransformChangedMessage, kMessageIntParameter);
    CreateLightPropertyBinding();
}

void Light::CleanupClass()
{
    DestroyLightPropertyBinding();
}

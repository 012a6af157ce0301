/*
 * Holds a probe's settings and answers questions about its box and decode values, while the
 * reflection probe manager does the scheduling and rendering. Enabling and disabling reach the
 * manager through AddToManager and RemoveFromManager, and each does nothing when no manager
 * exists. The probe owns its realtime texture, so destruction first leaves the manager and then
 * destroys that texture.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(ReflectionProbe, false)

ReflectionProbe::ReflectionProbe(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}

ReflectionProbe::~ReflectionProbe() {}

void ReflectionProbe::Reset()
{
    Super::Reset();
    // These values match the member initialisers in the header, so change both together. The baked
    // and custom textures and the run-time state are not touched here.
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = 0;
    m_TimeSlicingMode = kReflectionProbeAllFacesAtOnce;
    m_Resolution = 128;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 0.0f);
    m_Intensity = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_OcclusionCulling = true;
}

void ReflectionProbe::CleanupBeforeDestroy()
{
    // Leaves the manager first: its commands and buffers go with the list.
    Super::CleanupBeforeDestroy();
    DestroyRealtimeTexture();
}

void ReflectionProbe::AddToManager()
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        manager->AddProbe(*this);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        manager->RemoveProbe(*this);
}

Vector3f ReflectionProbe::GetBoxCenter() const
{
    const GameObject* go = GetGameObjectPtr();
    const Vector3f position = go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // The offset is added in world space, without the object's rotation or scale, so the box stays
    // axis-aligned.
    return position + m_BoxOffset;
}

Vector3f ReflectionProbe::GetBoxExtents() const
{
    // A negative size still gives positive extents: (-10, 4, 2) becomes (5, 2, 1).
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

AABB ReflectionProbe::GetWorldBounds() const
{
    return AABB(GetBoxCenter(), GetBoxExtents());
}

Vector4f ReflectionProbe::GetDecodeValues() const
{
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    // Without a manager the ID is 0, and the decode values are taken as for a probe with no
    // texture.
    const InstanceID id = manager != nullptr ? manager->GetProbeTexture(*this) : InstanceID(0);
    return GetTextureDecodeValuesForProbe(PPtr<Texture>::FromInstanceID(id), m_Intensity);
}

void ReflectionProbe::DestroyRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
        Object::DestroySingleObject(m_RealtimeTexture);
    // Clearing the pointer makes a second call harmless, and with it GetProbeTexture answers the
    // black cube for a realtime probe until the next render.
    m_RealtimeTexture = nullptr;
    m_RealtimeTextureValid = false;
}

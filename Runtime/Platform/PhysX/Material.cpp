/*
 * Holds a surface's friction and restitution, and blends the values of two touching materials into
 * one contact value. The setters refuse numbers outside their range and keep the earlier value, so
 * the blending does no range checks. A pair's result does not depend on the order of the two
 * materials.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
// Friction has no upper limit, so values above 1 pass; NaN and infinity do not.
bool IsFriction(float v) { return std::isfinite(v) && v >= 0.0f; }
bool IsRestitution(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

float CombineMaterialValues(float a, float b, PxCombineMode::Enum mode)
{
    switch (mode)
    {
    case PxCombineMode::eMIN:
        return std::min(a, b);
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return std::max(a, b);
    default:
        // The average, also used for a mode not listed above. Values 0.4 and 0.8 give 0.6 here and
        // 0.32 under eMULTIPLY.
        return (a + b) * 0.5f;
    }
}
}

PxMaterial::PxMaterial(PxPhysics& physics, float staticFriction, float dynamicFriction, float restitution)
    : m_Physics(physics), m_DynamicFriction(dynamicFriction), m_StaticFriction(staticFriction),
      m_Restitution(restitution), m_FrictionCombine(PxCombineMode::eAVERAGE),
      m_RestitutionCombine(PxCombineMode::eAVERAGE)
{
}

void PxMaterial::setDynamicFriction(float coefficient)
{
    if (!IsFriction(coefficient))
        return PX_INVALID_PARAMETER("PxMaterial::setDynamicFriction: invalid coefficient.");
    m_DynamicFriction = coefficient;
}

void PxMaterial::setStaticFriction(float coefficient)
{
    if (!IsFriction(coefficient))
        return PX_INVALID_PARAMETER("PxMaterial::setStaticFriction: invalid coefficient.");
    m_StaticFriction = coefficient;
}

void PxMaterial::setRestitution(float restitution)
{
    if (!IsRestitution(restitution))
        return PX_INVALID_PARAMETER("PxMaterial::setRestitution: restitution must be in [0, 1].");
    m_Restitution = restitution;
}

void PxMaterial::setFlag(PxMaterialFlag::Enum flag, bool value)
{
    if (value)
        m_Flags.set(flag);
    else
        m_Flags.clear(flag);
}

void PxMaterial::setFrictionCombineMode(PxCombineMode::Enum mode)
{
    if (mode < PxCombineMode::eAVERAGE || mode >= PxCombineMode::eN_VALUES)
        return PX_INVALID_PARAMETER("PxMaterial::setFrictionCombineMode: invalid mode.");
    m_FrictionCombine = mode;
}

void PxMaterial::setRestitutionCombineMode(PxCombineMode::Enum mode)
{
    if (mode < PxCombineMode::eAVERAGE || mode >= PxCombineMode::eN_VALUES)
        return PX_INVALID_PARAMETER("PxMaterial::setRestitutionCombineMode: invalid mode.");
    m_RestitutionCombine = mode;
}

void PxMaterial::release()
{
    // Unregistering comes first because it needs the live object and its m_Physics; after the free
    // no reference to the material may be used.
    m_Physics.removeMaterial(*this);
    this->~PxMaterial();
    PxLayerFree(this);
}

float PxMaterial::combineFriction(const PxMaterial& a, const PxMaterial& b)
{
    // One material with the flag is enough to make the contact frictionless, before any combine
    // mode is looked at.
    if (a.m_Flags.isSet(PxMaterialFlag::eDISABLE_FRICTION) || b.m_Flags.isSet(PxMaterialFlag::eDISABLE_FRICTION))
        return 0.0f;
    if (a.m_StaticFriction != a.m_DynamicFriction || b.m_StaticFriction != b.m_DynamicFriction)
        PxReportOnce(kOnceStaticFriction,
                     "Static friction differs from dynamic friction; contacts use the dynamic friction only.");
    // When the two modes differ, the one with the larger enum value wins.
    return CombineMaterialValues(a.m_DynamicFriction, b.m_DynamicFriction,
                                 std::max(a.m_FrictionCombine, b.m_FrictionCombine));
}

float PxMaterial::combineRestitution(const PxMaterial& a, const PxMaterial& b)
{
    // The same mode rule as for friction, but the disable-friction flag plays no part.
    return CombineMaterialValues(a.m_Restitution, b.m_Restitution,
                                 std::max(a.m_RestitutionCombine, b.m_RestitutionCombine));
}

#pragma once
// Surface materials. A contact's friction and restitution combine the two
// shapes' materials by the higher-ranked of their combine modes (average <
// min < multiply < max): with both averaging, 0.6 and 0.6 give 0.6. One
// friction coefficient is used per contact: the dynamic one (a static value
// that differs is reported once); a material with friction disabled gives
// its contacts none.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxTypes.h"

class PxPhysics;

struct PxCombineMode
{
    enum Enum : int32_t
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
        eN_VALUES = 4,
    };
};

struct PxMaterialFlag
{
    enum Enum : uint16_t
    {
        eDISABLE_FRICTION = 1 << 0,
        eDISABLE_STRONG_FRICTION = 1 << 1,
    };
};
typedef PxFlags<PxMaterialFlag::Enum, uint16_t> PxMaterialFlags;

class PxMaterial
{
public:
    // Frictions: finite and at least 0; restitution: in [0, 1]. Anything
    // else is reported and ignored.
    void setDynamicFriction(float coefficient);
    float getDynamicFriction() const { return m_DynamicFriction; }
    void setStaticFriction(float coefficient);
    float getStaticFriction() const { return m_StaticFriction; }
    void setRestitution(float restitution);
    float getRestitution() const { return m_Restitution; }
    void setFlag(PxMaterialFlag::Enum flag, bool value);
    void setFlags(PxMaterialFlags flags) { m_Flags = flags; }
    PxMaterialFlags getFlags() const { return m_Flags; }
    void setFrictionCombineMode(PxCombineMode::Enum mode);
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode);
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    // Shapes still naming the material keep using its last values.
    void release();

    void* userData = nullptr;

    // The values a contact between the two materials uses.
    static float combineFriction(const PxMaterial& a, const PxMaterial& b);
    static float combineRestitution(const PxMaterial& a, const PxMaterial& b);

private:
    friend class PxPhysics;
    PxMaterial(PxPhysics& physics, float staticFriction, float dynamicFriction, float restitution);
    ~PxMaterial() = default;

    PxPhysics& m_Physics;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Restitution;
    PxMaterialFlags m_Flags;
    PxCombineMode::Enum m_FrictionCombine;
    PxCombineMode::Enum m_RestitutionCombine;
};

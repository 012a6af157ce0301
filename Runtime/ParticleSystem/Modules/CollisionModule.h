#pragma once
// CollisionModule: particles bouncing off up to six planes or the physics
// world. This file holds the stored record, its check and version rule; the
// plane cache lives as long as the module and a reset empties it.
// Stored version 2; version-1 data held the three response values as plain
// floats ("dampen", "bounce", "energyLossOnCollision"), read into the
// curves' scalars.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/VoxelCollisionCache.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferPPtr.h"

struct ParticleSystemMainSettings;
// Complete where the module is transferred (the system's transfer).
class Transform;

enum ParticleCollisionType : int32_t
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };

    CollisionModule();

    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // Dampen within [0, 1], bounce within [0, 2], energy loss within [0, 1]
    // (each rebuilt); radiusScale at least 0.01.
    void CheckConsistency();

    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(m_Dampen, "m_Dampen");
        transfer.Transfer(m_Bounce, "m_Bounce");
        transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(radiusScale, "radiusScale");
        StoredLayerMask mask{collidesWith};
        transfer.Transfer(mask, "collidesWith");
        transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
        transfer.Transfer(interiorCollisions, "interiorCollisions");
        transfer.Align();
        if (transfer.IsStoredVersionAtMost(1))
        {
            ReadLegacyScalar(transfer, m_Dampen, "dampen");
            ReadLegacyScalar(transfer, m_Bounce, "bounce");
            ReadLegacyScalar(transfer, m_EnergyLossOnCollision, "energyLossOnCollision");
        }
    }

    int32_t type = kCollisionTypePlanes;
    int32_t collisionMode = 0;
    PPtr<Transform> planes[kMaxPlanes];
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float radiusScale = 1.0f;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t maxCollisionShapes = 256;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;

    // ---- Run time (not stored) ----
    VoxelCollisionCache planeCache;
    ParticleRandom random;

private:
    // A layer mask: "BitField" version 2 around one "m_Bits".
    struct StoredLayerMask
    {
        uint32_t& bits;
        static const char* GetTypeString() { return "BitField"; }
        static constexpr size_t kMinimumStoredSize = 4;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(bits, "m_Bits", 0x400001);
        }
    };

    template<class TransferFunction>
    static void ReadLegacyScalar(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
    {
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            float value = 0.0f;
            transfer.Transfer(value, name);
            if (transfer.DidReadLastField())
            {
                curve.SetScalar(value);
                curve.RebuildOptimized();
            }
        }
    }
};

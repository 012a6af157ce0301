#pragma once
// Physics2DSettings (class 19, manager-context slot 16): gravity, solver
// iterations and tuning values, query flags and the layer collision matrix
// of the 2D world. Awakening pushes gravity and the solver values into the
// world (Physics2DManager.h).
//
// Box2D 2.4.1 compiles most tuning values in: ApplySolverSettings sets what
// the library takes at run time (the restitution threshold, per fixture and
// contact) and warns once per process about each value it cannot honour.
//
// Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/VersionedRead.h"

// A reference to a PhysicsMaterial2D, stored as "PPtr<PhysicsMaterial2D>"
// (the material class gives it its own PPtr type when it exists).
struct PhysicsMaterial2DRef
{
    InstanceID instanceID = kInstanceIDNone;
};

template<>
struct SerializeTraits<PhysicsMaterial2DRef>
{
    static const char* GetTypeString(const PhysicsMaterial2DRef*) { return "PPtr<PhysicsMaterial2D>"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(PhysicsMaterial2DRef& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID, &data);
    }
};

class Physics2DSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, kClassPhysics2DSettings)
public:
    enum { kLayerCount = 32, kMaximumIterations = 1000 };
    // The node flag m_Gravity carries in type trees.
    enum : uint32_t { kGravityMetaFlag = 0x200000 };

    Physics2DSettings(int32_t memoryLabel, int32_t creationMode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int32_t awakeMode) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Sets the world's gravity; a gravity other than (0, 0) wakes every
    // dynamic body whose gravity scale is not 0.
    void ApplyGravity();
    // Writes the tuning values into the world (see the header comment).
    void ApplySolverSettings();

    // True when layers 1 and 2 do not collide; layers outside 0-31 log an
    // error and count as colliding (false).
    bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    InstanceID GetDefaultMaterialID() const { return m_DefaultMaterial.instanceID; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The fields CheckConsistency limits, for tests and the data builder.
    float& FloatField(int32_t index) { return (&m_VelocityThreshold)[index]; }
    enum { kFloatFieldCount = 11 };
    void SetIterations(int32_t velocity, int32_t position)
    {
        m_VelocityIterations = velocity;
        m_PositionIterations = position;
    }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix) { m_LayerCollisionMatrix = matrix; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetQueriesStartInColliders(bool start) { m_QueriesStartInColliders = start; }
    void SetChangeStopsCallbacks(bool stops) { m_ChangeStopsCallbacks = stops; }

private:
    Vector2f m_Gravity;
    PhysicsMaterial2DRef m_DefaultMaterial;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    // Eleven floats in stored order (FloatField indexes them).
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    bool oldNames = false;
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        oldNames = transfer.IsStoredVersionAtMost(1);
    if (oldNames)
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
    }
    else
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    }
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

Physics2DSettings& GetPhysics2DSettings();
Physics2DSettings* GetPhysics2DSettingsPtr();

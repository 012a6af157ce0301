/*
 * Holds the 2D physics settings, keeps them within usable ranges and passes on to Box2D what it
 * can take at run time. Gravity goes to the world and the velocity threshold becomes the
 * restitution threshold; the other tuning floats are constants compiled into Box2D, so they are
 * only compared with those and a mismatch is logged. Loading applies both gravity and solver
 * settings, while SetGravity applies gravity alone. The query flags and the layer matrix are plain
 * state that other code reads through the accessors.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"

IMPLEMENT_OBJECT_CLASS(Physics2DSettings, false)

namespace
{
const float kDegreesToRadians = 0.017453292f;

// Reset values and CheckConsistency limits of the eleven tuning floats, in
// stored order.
struct FloatFieldRule
{
    const char* name;
    float defaultValue;
    float low;
    float high;
};
// The row index is the FloatField index, and kCompiledValues refers to rows by number, so a row
// that moves must move in all three places.
const FloatFieldRule kFloatRules[Physics2DSettings::kFloatFieldCount] = {
    {"m_VelocityThreshold", 1.0f, 0.0001f, 1000000.0f},
    {"m_MaxLinearCorrection", 0.2f, 0.0001f, 1000000.0f},
    {"m_MaxAngularCorrection", 8.0f, 0.0001f, 1000000.0f},
    {"m_MaxTranslationSpeed", 100.0f, 0.0001f, 1000000.0f},
    {"m_MaxRotationSpeed", 360.0f, 0.0001f, 1000000.0f},
    {"m_MinPenetrationForPenalty", 0.01f, 0.0001f, 1.0f},
    {"m_BaumgarteScale", 0.2f, 0.0001f, 1000000.0f},
    {"m_BaumgarteTimeOfImpactScale", 0.75f, 0.0001f, 1000000.0f},
    {"m_TimeToSleep", 0.5f, 0.0001f, 1000000.0f},
    {"m_LinearSleepTolerance", 0.01f, 0.0001f, 1000000.0f},
    {"m_AngularSleepTolerance", 2.0f, 0.0001f, 1000000.0f},
};

// Box2D 2.4.1's compiled value of each tuning float (index as above; the
// velocity threshold is set per fixture, so it has none). Angles in radians,
// the settings' degrees are converted before comparing.
struct CompiledValue
{
    // Index into kFloatRules and FloatField.
    int32_t field;
    bool degrees;
    float value;
};
const CompiledValue kCompiledValues[] = {
    {1, false, b2_maxLinearCorrection}, {2, true, b2_maxAngularCorrection}, {3, false, b2_maxTranslation},
    {4, true, b2_maxRotation},          {5, false, b2_linearSlop},          {6, false, b2_baumgarte},
    {7, false, b2_toiBaumgarte},        {8, false, b2_timeToSleep},         {9, false, b2_linearSleepTolerance},
    {10, true, b2_angularSleepTolerance},
};

// Shared by the whole process, so the mismatch warning appears once at most, however often
// settings are applied.
bool s_WarnedCompiledValues = false;
}

Physics2DSettings::Physics2DSettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode)
{
    // These defaults are repeated in Reset; change both together.
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    for (int32_t i = 0; i < kFloatFieldCount; ++i)
        FloatField(i) = kFloatRules[i].defaultValue;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // All bits set: each layer starts out colliding with every other.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PhysicsMaterial2DRef();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    for (int32_t i = 0; i < kFloatFieldCount; ++i)
        FloatField(i) = kFloatRules[i].defaultValue;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    ApplySolverSettings();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // A corrupt count in the millions would make every step take minutes:
    // counts stay within a thousand, far above any useful solver setting.
    m_VelocityIterations = std::clamp(m_VelocityIterations, 1, int32_t(kMaximumIterations));
    // The lower bound of 1 turns zero or negative counts into a single iteration.
    m_PositionIterations = std::clamp(m_PositionIterations, 1, int32_t(kMaximumIterations));
    // A NaN passes every clamp: a non-finite value takes its default.
    for (int32_t i = 0; i < kFloatFieldCount; ++i)
    {
        // Infinity also takes the default here, not the upper limit, because the test runs before
        // the clamp.
        float& value = FloatField(i);
        if (!Box2DAdapter::IsFinite(value))
            value = kFloatRules[i].defaultValue;
        value = std::clamp(value, kFloatRules[i].low, kFloatRules[i].high);
    }
    // One bad component resets both, so a half-valid vector never survives.
    if (!Box2DAdapter::IsFinite(m_Gravity.x) || !Box2DAdapter::IsFinite(m_Gravity.y))
        m_Gravity = Vector2f(0.0f, -9.81f);
    // Exactly one mask per layer; missing layers collide with everything.
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Sized again so that all layers have a row once loading is done; the resize drops surplus
    // rows and fills new ones with full masks.
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // A non-finite vector is ignored and the previous gravity stays in force.
    if (!Box2DAdapter::IsFinite(gravity.x) || !Box2DAdapter::IsFinite(gravity.y))
        return;
    m_Gravity = gravity;
    ApplyGravity();
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !Box2DAdapter::SetGravity(world, b2Vec2(m_Gravity.x, m_Gravity.y)))
        return;
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not apply gravity to sleeping bodies, so one at rest would ignore the new value
    // until something touched it. Static and kinematic bodies, and those with a gravity scale of
    // zero, do not respond to gravity and are left asleep.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            Box2DAdapter::WakeUp(body);
}

void Physics2DSettings::ApplySolverSettings()
{
    // Comes before the early return, so a changed threshold still reaches Box2D after the warning
    // has been given.
    Box2DAdapter::SetRestitutionThreshold(GetPhysics2DWorld(), m_VelocityThreshold);
    if (s_WarnedCompiledValues)
        return;
    std::string differing;
    for (const CompiledValue& compiled : kCompiledValues)
    {
        // Angles are converted first: 8 degrees becomes about 0.1396 radians before it is
        // compared.
        const float asked = FloatField(compiled.field) * (compiled.degrees ? kDegreesToRadians : 1.0f);
        // The tolerance is absolute for values up to 1 and relative above, so rounding in the
        // conversion does not count as a difference.
        if (std::fabs(asked - compiled.value) > 1e-5f * std::max(1.0f, std::fabs(compiled.value)))
        {
            differing += differing.empty() ? "" : ", ";
            differing += kFloatRules[compiled.field].name;
        }
    }
    if (differing.empty())
        return;
    // Set only when something differs, so settings that match now do not silence a later mismatch.
    s_WarnedCompiledValues = true;
    WarningString("2D physics: the solver keeps its built-in values of " + differing +
                  " (the settings ask for others, which this physics library cannot take)");
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const
{
    // The unsigned casts turn negative layers into huge numbers, so one comparison covers both
    // ends of the range.
    if (uint32_t(layer1) >= uint32_t(kLayerCount) || uint32_t(layer2) >= uint32_t(kLayerCount))
    {
        ErrorString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
        return false;
    }
    // A layer without a row collides with everything, in line with the full masks that resize
    // fills in.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the layers collide, so a clear bit means ignore. For a row of 0xFFFFFFFB and
    // layer2 = 2, the shifted bit is 0 and the result is true.
    return ((m_LayerCollisionMatrix[size_t(layer1)] >> layer2) & 1u) == 0;
}

// For callers that know the settings exist; others take the pointer and test it for null, as the
// queries do.
Physics2DSettings& GetPhysics2DSettings() { return *GetPhysics2DSettingsPtr(); }

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return dynamic_object_cast<Physics2DSettings>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

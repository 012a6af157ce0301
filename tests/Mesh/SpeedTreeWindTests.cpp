// Tree wind: the model's responses, curve sampling, gusts and still values,
// and the manager's zones, forces and hashes.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SpeedTreeWind.h"
#include "Runtime/Mesh/SpeedTreeWindManager.h"
#include "Runtime/Mesh/WindZone.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Parameters with distinct curve samples: curve k's sample i is 100 k + i.
void FillWindCurves(SpeedTreeWind& wind)
{
    float* P = wind.GetParameters();
    // Each parameter holds its own index, so an expected value names the parameter it came from:
    // the curve that starts at 106 has the ten samples 106 to 115.
    for (int32_t i = 0; i < SpeedTreeWind::kParameterCount; ++i)
        P[i] = float(i);
}

// Stands in for real wind zone components: a zone here is a plain game object in the global zone
// list, and its description comes from a table that the installed reader searches by object
// address.
class WindZoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The zone list and the table outlive a single test, so both start empty; a zone left
        // behind would add its force to the next test's sums.
        GetWindZoneList().clear();
        Zones().clear();
        SetWindZoneReader(&ReadWindTestZone);
        CreateSpeedTreeWindManager();
    }
    void TearDown() override
    {
        // The nodes are members of the fixture while the list is global, so they are unlinked
        // before the objects they name are destroyed and before the fixture itself goes.
        for (ListNode<Object>& node : m_Nodes)
            node.RemoveFromList();
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
        // The keys are raw addresses; a later object given the same address would otherwise find
        // an old description.
        Zones().clear();
        SetWindZoneReader(nullptr);
    }
    static std::map<const Object*, WindZoneDescription>& Zones()
    {
        // Static because the reader is a plain function with no fixture to reach. A std::map also
        // keeps references to its entries valid while others are added, which AddZone's callers
        // rely on.
        static std::map<const Object*, WindZoneDescription> table;
        return table;
    }
    static bool ReadWindTestZone(const Object& zone, WindZoneDescription& out)
    {
        auto it = Zones().find(&zone);
        // An object without an entry is reported as no zone and leaves the output untouched.
        if (it == Zones().end())
            return false;
        out = it->second;
        return true;
    }
    // Returns the table's own entry, not a copy, so a test can change a zone after adding it and
    // the next read sees the change, as the calming test does with windMain.
    WindZoneDescription& AddZone(const Vector3f& position, int32_t mode, float radius, float strength)
    {
        GameObject* go = CreateGameObjectWithComponents("Wind", "Transform", nullptr);
        m_Objects.push_back(go);
        go->GetTransform().SetPosition(position);
        WindZoneDescription& zone = Zones()[go];
        zone.transform = &go->GetTransform();
        zone.mode = mode;
        zone.radius = radius;
        zone.windMain = strength;
        m_Nodes[m_Used].SetOwner(go);
        GetWindZoneList().push_back(m_Nodes[m_Used++]);
        return zone;
    }
    // The list links the nodes by address, so they sit in a fixed array that never moves them.
    // m_Used is the next free slot; a test may add at most four zones.
    ListNode<Object> m_Nodes[4];
    int32_t m_Used = 0;
    std::vector<GameObject*> m_Objects;
};
}

TEST(SpeedTreeWind, CurvesSampleBetweenTheirTenPoints)
{
    SpeedTreeWind wind;
    FillWindCurves(wind);
    EXPECT_EQ(wind.SampleCurve(106, 0.0f), 106.0f);
    // Weight 1 lands exactly on the last sample, 106 + 9 = 115, with nothing blended in from
    // parameter 116, which lies past the curve.
    EXPECT_EQ(wind.SampleCurve(106, 1.0f), 115.0f);
    // 9w = 4.95: samples 4 and 5, fraction 0.95.
    EXPECT_NEAR(wind.SampleCurve(106, 0.55f), 110.0f * 0.05f + 111.0f * 0.95f, 1e-3f);
}

TEST(SpeedTreeWind, FirstAdvanceStandsStillAndDisabledWindsGiveTheStillValues)
{
    SpeedTreeWind wind;
    FillWindCurves(wind);
    wind.GetParameters()[326] = 100.0f;  // a gust whenever one may start
    // The first advance just records the time. Counting from zero instead would move every
    // oscillator by five seconds at once.
    wind.Advance(true, 5.0);
    for (int32_t n = 0; n < SpeedTreeWind::kOscillatorCount; ++n)
        EXPECT_EQ(wind.GetOscillatorTime(n), 0.0f) << n;
    EXPECT_EQ(wind.GetGust(), 0.0f);
    // A second advance moves the oscillators by dt x their curve.
    wind.Advance(true, 5.5);
    // The elapsed time is 5.5 - 5.0 = 0.5 and the curve starts at parameter 4, so the result lies
    // between 0.5 x 4 = 2 with no gust and 0.5 x 13 = 6.5 at a gust of 1 or more.
    EXPECT_NEAR(wind.GetOscillatorTime(0), 0.5f * wind.SampleCurve(4, std::min(1.0f, wind.GetGust())), 1e-4f);
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindBranchTwitch), Vector4f(157, 158, 190, 191));

    wind.Advance(false, 6.0);
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindVector), Vector4f(1, 0, 0, 0));
    // Still values are not all zero: some components rest at 1, so clearing every vector would not
    // pass.
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindGlobal), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindBranchTwitch), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindLeaf1Ripple).z, 1.0f);
    EXPECT_EQ(wind.GetVector(SpeedTreeWind::kWindFrondRipple), Vector4f(0, 0, 0, 1));
}

TEST(SpeedTreeWind, ReversalsTakeTheDirectionResponseTimeAndSmallTurnsAboutHalf)
{
    SpeedTreeWind wind;
    wind.SetGustingEnabled(false);
    // Parameter 1 is the direction response time. A full reversal takes all of it: started at the
    // last advance, 10, it ends at 10 + 2 = 12.
    wind.GetParameters()[1] = 2.0f;
    wind.Advance(true, 10.0);
    wind.SetDirectionAndStrength(Vector3f(-1, 0, 0), 0.0f);
    EXPECT_EQ(wind.GetDirectionChangeStart(), 10.0);
    EXPECT_NEAR(wind.GetDirectionChangeEnd(), 12.0, 1e-9);
    // No midway to pass through: the direction turns over at half time.
    wind.Advance(true, 10.9);
    EXPECT_EQ(wind.GetDirection(), Vector3f(1, 0, 0));
    wind.Advance(true, 12.0);
    EXPECT_NEAR(wind.GetDirection().x, -1.0f, 1e-6f);

    SpeedTreeWind turn;
    turn.SetGustingEnabled(false);
    turn.GetParameters()[1] = 2.0f;
    turn.Advance(true, 0.0);
    // One degree in radians, a turn small enough to show the lower end of the response time.
    const float angle = 3.14159265f / 180.0f;
    const Vector3f target(std::cos(angle), 0.0f, std::sin(angle));
    turn.SetDirectionAndStrength(target, 0.0f);
    // About half of the 2 seconds. A share growing with the angle itself would give 2 x (0.5 + 0.5
    // / 180) = 1.0056 and miss the tolerance.
    EXPECT_NEAR(turn.GetDirectionChangeEnd(), 1.0, 1e-3);
    turn.Advance(true, 0.99);
    EXPECT_GT(Magnitude(turn.GetDirection() - target), 1e-5f);
    turn.Advance(true, 1.0001);
    EXPECT_NEAR(Magnitude(turn.GetDirection() - target), 0.0f, 1e-5f);
}

TEST_F(WindZoneTest, WithoutZonesSharedWindsCalmDownOverTheStrengthResponseTime)
{
    SpeedTreeWindManager& manager = *GetSpeedTreeWindManager();
    SpeedTreeWind wind;
    wind.SetGustingEnabled(false);
    // Parameter 0 is the strength response time; the rise from 0 to 1 is over well before the
    // update at 10.
    wind.GetParameters()[0] = 3.0f;
    manager.AddSharedWind(wind);
    // Blown to strength 1 by a directional zone.
    WindZoneDescription& zone = AddZone(Vector3f(0, 0, 0), 0, 0.0f, 1.0f);
    // A mark serves one update, so it is set again before each update that has to read the zones.
    manager.MarkSharedWindForUpdate(wind);
    manager.Update(0.0f);
    manager.MarkSharedWindForUpdate(wind);
    manager.Update(10.0f);
    EXPECT_NEAR(wind.GetStrength(), 1.0f, 1e-6f);
    EXPECT_NEAR(wind.GetDirection().z, 1.0f, 1e-6f);
    // The zone calms: 1 falls to 0 over 3 x (0.5 + 0.5 x 1) seconds, the
    // direction kept.
    // The new target counts from the last update (10).
    zone.windMain = 0.0f;
    manager.MarkSharedWindForUpdate(wind);
    manager.Update(11.0f);
    EXPECT_NEAR(wind.GetStrengthChangeEnd(), 13.0, 1e-6);
    manager.MarkSharedWindForUpdate(wind);
    manager.Update(12.9f);
    EXPECT_GT(wind.GetStrength(), 0.0f);
    manager.MarkSharedWindForUpdate(wind);
    manager.Update(13.0f);
    EXPECT_NEAR(wind.GetStrength(), 0.0f, 1e-6f);
    // With no force left the sum has no direction to normalize, so the wind keeps its last one
    // while it dies down.
    EXPECT_NEAR(wind.GetTargetDirection().z, 1.0f, 1e-6f);
    // Unmarked, the wind only takes the time.
    manager.Update(20.0f);
    EXPECT_EQ(wind.GetLastTime(), 20.0);
    // The wind lives on this test's stack and the manager refers to it, so it has to be taken out
    // before the test returns.
    manager.RemoveSharedWind(wind);
}

TEST_F(WindZoneTest, SphericalZonesPullOnlyTheBoxesTheirRadiusReaches)
{
    const AABB box(Vector3f(10, 0, 0), Vector3f(1, 2, 1));
    AddZone(Vector3f(0, 0, 0), 1, 5.0f, 3.0f);   // 9 from the box: misses
    AddZone(Vector3f(10, 0, -5), 1, 6.0f, 2.0f);  // 4 from the box: reaches
    Vector3f direction;
    float strength;
    const Vector3f sum = SumWindZoneForces(box, 1);
    // Towards the box's centre raised by half its half-height, at full
    // strength.
    const Vector3f expected = Normalize(Vector3f(0, 1, 5)) * 2.0f;
    EXPECT_NEAR(Magnitude(sum - expected), 0.0f, 1e-5f);
    // The second argument selects zones: with 0 even the zone within reach adds nothing.
    EXPECT_EQ(SumWindZoneForces(box, 0), Vector3f(0, 0, 0));
    // A directional zone blows along its forward axis, whatever the box.
    WindZoneDescription& directional = AddZone(Vector3f(50, 50, 50), 0, 0.0f, 4.0f);
    ASSERT_TRUE(ComputeWindZoneForce(directional, box, direction, strength));
    EXPECT_EQ(direction, Vector3f(0, 0, 1));
    EXPECT_EQ(strength, 4.0f);

    SpeedTreeWindManager& manager = *GetSpeedTreeWindManager();
    SpeedTreeLocalWind* local = manager.CreateLocalWind(box);
    ASSERT_NE(local, nullptr);
    local->wind.SetGustingEnabled(false);
    local->needsUpdate = true;
    manager.Update(1.0f);
    EXPECT_FALSE(local->needsUpdate);
    // Forces add as vectors before normalizing, so the stronger zone weighs more: (0, 0, 4) + (0,
    // 0.392, 1.961) = (0, 0.392, 5.961), which gives about (0, 0.066, 0.998). The first zone still
    // misses the box.
    EXPECT_NEAR(Magnitude(local->wind.GetTargetDirection() - Normalize(Vector3f(0, 0, 4) + expected)), 0.0f, 1e-5f);
    manager.DestroyLocalWind(local);
    EXPECT_EQ(manager.GetLocalWindCount(), 0u);
}

TEST_F(WindZoneTest, TheManagerOwnsTheWindHookAndTheTwoReferenceHashesDiffer)
{
    EXPECT_NE(GetPlayerLoopHooks().WindUpdate, nullptr);
    // Zero is ruled out for each hash separately, since the inequality below would still hold if
    // one of them were zero.
    EXPECT_NE(GetFullWindPropertiesHash(), 0);
    EXPECT_NE(GetNoWindPropertiesHash(), 0);
    EXPECT_NE(GetFullWindPropertiesHash(), GetNoWindPropertiesHash());
    EXPECT_STREQ(ShaderPropertyName::GetName(GetSpeedTreeWindVectorName(SpeedTreeWind::kWindFrondRipple)),
                 "_ST_WindFrondRipple");
}

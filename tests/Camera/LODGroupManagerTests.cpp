#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

namespace
{
// A perspective camera at the origin whose scale is 1 (field of view with
// tan(fov / 2) = 0.5), so the relative distance is the group's distance.
CameraLODParameters UnitScaleCamera()
{
    CameraLODParameters parameters;
    parameters.fieldOfView = 2.0f * std::atan(0.5f) * 180.0f / 3.14159265358979f;
    return parameters;
}

LODGroupRecord TwoLevels(float distance, float cullDistance)
{
    LODGroupRecord group;
    group.worldReferencePoint = Vector3f(0.0f, 0.0f, distance);
    group.cullDistance = cullDistance;
    group.levelCount = 2;
    group.thresholds[0] = 10.0f;
    group.thresholds[1] = 20.0f;
    return group;
}

uint32_t Width(float width)
{
    uint32_t bits;
    std::memcpy(&bits, &width, sizeof(bits));
    return bits;
}

// An orthographic camera of size 5: every group's relative distance is
// exactly 10.
CameraLODParameters DistanceTenCamera()
{
    CameraLODParameters parameters;
    parameters.orthographic = true;
    parameters.orthographicSize = 5.0f;
    return parameters;
}

LODGroupRecord LevelsAt(std::initializer_list<float> thresholds, float cullDistance = 30.0f)
{
    LODGroupRecord group;
    group.cullDistance = cullDistance;
    group.levelCount = static_cast<int32_t>(thresholds.size());
    int32_t level = 0;
    for (float threshold : thresholds)
        group.thresholds[level++] = threshold;
    return group;
}

LODGroupRecord WithLevelCount(LODGroupRecord group, int32_t levelCount)
{
    group.levelCount = levelCount;
    return group;
}
}

TEST(LODGroupManager, SelectsLevelsByRelativeDistance)
{
    struct Case
    {
        float distance;
        int32_t maximumLevel;
        float fade0;  // cross-fade width of level 0, 0 for none
        uint8_t mask;
        float fade;
    };
    const Case cases[] = {
        {15.0f, 0, 0.0f, 2, 0.0f},  // level 1
        {25.0f, 0, 0.0f, 0, 0.0f},  // past the last threshold, inside the cull distance
        {5.0f, 1, 0.0f, 2, 0.0f},   // the maximum level skips level 0
        {8.0f, 0, 4.0f, 3, 0.5f},   // within the last 4 before threshold 10: level 1 fades in
        {5.0f, 0, 4.0f, 1, 0.0f},
        {35.0f, 0, 0.0f, 0, 0.0f},  // beyond the cull distance
    };
    for (const Case& c : cases)
    {
        LODGroupManager manager;
        manager.maximumLODLevel = c.maximumLevel;
        LODGroupRecord group = TwoLevels(c.distance, 30.0f);
        group.fadeModes[0] = c.fade0 > 0.0f ? Width(c.fade0) : 0u;
        manager.GetGroups().push_back(group);
        const uint8_t* masks = nullptr;
        const float* fades = nullptr;
        int32_t count = 0;
        manager.CalculateLODMasks(UnitScaleCamera(), nullptr, 0.016f, masks, fades, count);
        ASSERT_EQ(2, count);
        EXPECT_EQ(0, masks[0]);
        EXPECT_EQ(c.mask, masks[1]) << c.distance;
        EXPECT_NEAR(c.fade, fades[1], 1e-5f) << c.distance;
    }
}

// Groups are selected several at a time where none fades or is forced: each
// record here fills a run of groups and stands once more alone at the end,
// and every copy must get the same mask.
TEST(LODGroupManager, BoundaryDistancesAndOddRecordsSelectTheSameLevelInARunAndAlone)
{
    const float justAboveTen = std::nextafter(10.0f, 100.0f);
    const float justBelowTen = std::nextafter(10.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LODGroupRecord forced = LevelsAt({20.0f, 30.0f});
    forced.forcedMask = 5;
    LODGroupRecord unusedFadeMode = LevelsAt({20.0f, 30.0f});
    unusedFadeMode.fadeModes[5] = Width(1.0f);
    LODGroupRecord animatedCull = LevelsAt({20.0f, 30.0f}, 5.0f);
    animatedCull.fadeModes[1] = kLODFadeAnimated;
    struct Case
    {
        LODGroupRecord group;
        int32_t maximumLevel;
        uint8_t mask;
        float perspectiveDistance;  // 0: the orthographic camera at 10
    };
    const Case cases[] = {
        {LevelsAt({10.0f, 20.0f}), 0, 2, 0.0f},  // a threshold equal to the distance is passed
        {LevelsAt({justAboveTen, 20.0f}), 0, 1, 0.0f},
        {LevelsAt({20.0f, 30.0f}, 10.0f), 0, 1, 0.0f},  // at the cull distance: shown
        {LevelsAt({20.0f, 30.0f}, justBelowTen), 0, 0, 0.0f},
        {LevelsAt({20.0f, 5.0f, 30.0f}), 0, 1, 0.0f},  // thresholds out of order: the first beyond wins
        {LevelsAt({5.0f, 20.0f, 8.0f}), 0, 2, 0.0f},
        {LevelsAt({5.0f, 8.0f, 9.0f}), 0, 0, 0.0f},
        {LevelsAt({nan, 20.0f}), 0, 2, 0.0f},
        {LevelsAt({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 11.0f}), 0, 128, 0.0f},
        {LevelsAt({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 12.0f}), 0, 64, 0.0f},
        {WithLevelCount(LevelsAt({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 11.0f}), 9), 0, 128, 0.0f},
        {WithLevelCount(LevelsAt({20.0f, 30.0f}), 0), 0, 0, 0.0f},
        {WithLevelCount(LevelsAt({20.0f, 30.0f}), -3), 0, 0, 0.0f},
        {LevelsAt({20.0f, 30.0f}), 1, 2, 0.0f},  // the maximum level skips level 0
        {LevelsAt({20.0f}), 1, 0, 0.0f},         // ... and past the last level culls
        {LevelsAt({20.0f, 5.0f, 30.0f}), 1, 4, 0.0f},
        {LevelsAt({1.0f, 2.0f, 3.0f, 4.0f, 11.0f, 12.0f}), 2, 16, 0.0f},
        {forced, 0, 5, 0.0f},
        {unusedFadeMode, 0, 1, 0.0f},
        {animatedCull, 0, 4, 0.0f},  // culled with an animated last level: the culled bit
        {LevelsAt({10.0f, 20.0f}), 0, 1, 5.0f},
        {LevelsAt({10.0f, 20.0f}), 0, 2, 15.0f},
        {LevelsAt({10.0f, 20.0f}), 0, 0, 25.0f},
        {LevelsAt({10.0f, 20.0f}), 0, 0, 35.0f},  // beyond the cull distance
    };
    constexpr int kCopies = 9;  // two runs of four, then one alone
    for (const Case& c : cases)
    {
        LODGroupManager manager;
        manager.maximumLODLevel = c.maximumLevel;
        LODGroupRecord group = c.group;
        group.worldReferencePoint = Vector3f(0.0f, 0.0f, c.perspectiveDistance);
        for (int i = 0; i < kCopies; ++i)
            manager.GetGroups().push_back(group);
        const uint8_t* masks = nullptr;
        const float* fades = nullptr;
        int32_t count = 0;
        manager.CalculateLODMasks(c.perspectiveDistance > 0.0f ? UnitScaleCamera() : DistanceTenCamera(), nullptr,
                                  0.016f, masks, fades, count);
        ASSERT_EQ(kCopies + 1, count);
        for (int i = 1; i <= kCopies; ++i)
        {
            EXPECT_EQ(c.mask, masks[i]) << "case " << (&c - cases) << ", group " << i;
            EXPECT_EQ(0.0f, fades[i]) << "case " << (&c - cases) << ", group " << i;
        }
    }
}

TEST(LODGroupManager, ComputationsWithinAMillisecondShareMasksAndLaterGroupsGrowTheArrays)
{
    int dummy = 0;
    const Camera* camera = reinterpret_cast<const Camera*>(&dummy);
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
    LODGroupManager manager;
    manager.GetGroups().push_back(TwoLevels(15.0f, 30.0f));
    // A loaded machine may stall between the two calls: the sharing is only
    // asserted for a pair the clock saw within the millisecond.
    bool checked = false;
    for (int attempt = 0; attempt < 20 && !checked; ++attempt)
    {
        manager.RemoveCamera(camera);
        manager.GetGroups()[1].worldReferencePoint = Vector3f(0.0f, 0.0f, 15.0f);
        const double start = GetTimeSinceStartup();
        manager.CalculateLODMasks(UnitScaleCamera(), camera, 0.016f, masks, fades, count);
        EXPECT_EQ(2, masks[1]);
        // Moved close, yet computed again at once: the first masks stand.
        manager.GetGroups()[1].worldReferencePoint = Vector3f(0.0f, 0.0f, 5.0f);
        manager.CalculateLODMasks(UnitScaleCamera(), camera, 0.016f, masks, fades, count);
        if (GetTimeSinceStartup() - start < 0.001)
        {
            EXPECT_EQ(2, masks[1]);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);

    // A group added after the camera's arrays were made gets its own entry
    // instead of a write past them.
    for (int i = 0; i < 40; ++i)
        manager.GetGroups().push_back(TwoLevels(15.0f, 30.0f));
    manager.CalculateLODMasks(UnitScaleCamera(), camera, 0.016f, masks, fades, count);
    EXPECT_EQ(42, count);
    EXPECT_EQ(1, manager.GetCameraDataCount());
    manager.RemoveCamera(camera);
    EXPECT_EQ(0, manager.GetCameraDataCount());
}

TEST(LODGroupManager, RendererFadesInATransition)
{
    const uint8_t masks[] = {0, 3, 1, 1, 3, 7};
    const float fades[] = {0.0f, 0.25f, 0.3f, -0.5f, 0.0f, 0.4f};
    struct Case
    {
        int32_t group;
        uint8_t renderer;
        float fade;
    };
    const Case cases[] = {
        {1, 1, 0.25f}, {1, 2, 0.75f}, {1, 3, 0.0f},  // a cross-fade seen from each level and from both
        {1, 0, 0.0f},                                 // not in the group
        {2, 1, -0.3f}, {3, 1, 0.0f},                  // one level: a distance fade, negative fades dropped
        {4, 1, 0.0001f}, {4, 2, 0.9999f},             // the ends of a transition stay inside it
        {5, 1, 0.0f}, {0, 1, 0.0f},                   // three levels or none set: no fade
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.fade, CalculateLODFade(c.group, c.renderer, masks, fades)) << c.group << " " << int(c.renderer);
}

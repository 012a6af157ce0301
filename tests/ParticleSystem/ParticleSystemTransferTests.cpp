/*
 * Puts particle systems through serialization and checks what comes out the other side. The usual
 * path is to set fields on a loose system, turn it into bytes with WriteObject, build a type tree
 * from the same object, and feed both to ReadObject for the binary, swapped and versioned reads.
 * Older data takes a side road through ReadLegacy, where bytes and tree come from a different
 * struct and the versioned read has to convert them. Loose systems belong to no game object, so
 * the fixture does not take them down and the tests destroy them by hand.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cstring>
#include <functional>
#include <string>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ParticleSystem/LegacyParticleLayout.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// The tree is generated from the legacy object, so it describes the layout the bytes really have,
// and the versioned read is the kind that goes by that tree. The caller owns the returned system
// and has to destroy it.
ParticleSystem* ReadLegacy(LegacyParticleSystem& legacy)
{
    const std::vector<uint8_t> bytes = WriteBytes(legacy, "ParticleSystem");
    TypeTree tree;
    GenerateTypeTree(legacy, "ParticleSystem", tree, 0);
    ParticleSystem* read = ProduceLooseSystem();
    ReadObject(bytes, *read, tree, ParticleReadKind::kVersioned);
    return read;
}

// Changes every module and the main settings away from their defaults.
void ChangeEverything(ParticleSystem& s)
{
    // The values need to lie inside the limits that the clamp test shows, such as 7.5 for a length
    // kept between 0.1 and 100000. A value outside them would go into the bytes as it is but be
    // clamped on reading, so the read system would write different bytes and the round trip would
    // fail.
    ParticleSystemMainSettings& m = s.GetMainSettings();
    m.lengthInSec = 7.5f;
    m.startDelay.SetScalar(0.25f);
    m.speed = 2.0f;
    m.randomSeed = 1234;
    m.looping = false;
    m.prewarm = true;
    m.playOnAwake = false;
    m.moveWithTransform = false;
    m.scalingMode = 0;
    InitialModule& initial = s.GetInitialModule();
    initial.startLifetime.SetScalar(3.0f);
    initial.startSpeed.SetMinMaxState(kMMCTwoConstants);
    initial.startColor.SetMaxColor(ColorRGBA32(10, 20, 30, 40));
    initial.startSize.SetScalar(0.5f);
    initial.startRotationX.SetScalar(0.1f);
    initial.startRotationY.SetScalar(0.2f);
    initial.startRotation.SetScalar(0.3f);
    initial.randomizeRotationDirection = 0.5f;
    initial.gravityModifier = -1.0f;
    initial.maxNumParticles = 77;
    initial.rotation3D = true;
    ShapeModule& shape = s.GetShapeModule();
    // SmartReset leaves this flag as it finds it, which is why the reset test turns it back on
    // before comparing bytes.
    shape.enabled = false;
    shape.type = kShapeBox;
    shape.radius = 2.0f;
    shape.angle = 10.0f;
    shape.length = 3.0f;
    shape.boxX = 4.0f;
    shape.boxY = 5.0f;
    shape.boxZ = 6.0f;
    shape.arc = 90.0f;
    shape.placementMode = 2;
    shape.m_MeshMaterialIndex = 1;
    shape.m_MeshNormalOffset = 0.5f;
    shape.m_UseMeshMaterialIndex = true;
    shape.m_UseMeshColors = false;
    shape.randomDirection = true;
    EmissionModule& emission = s.GetEmissionModule();
    emission.m_Type = 1;
    emission.rate.SetScalar(12.0f);
    // Two bursts make index 1 the last one in use. Filling that entry and leaving entry 0 at its
    // defaults shows that the arrays are carried beyond their first element.
    emission.m_BurstCount = 2;
    emission.burstCount[1] = 3;
    emission.burstMaxCount[1] = 9;
    emission.burstTime[1] = 1.5f;
    s.GetSizeModule().enabled = true;
    s.GetSizeModule().curve.SetScalar(2.0f);
    s.GetRotationModule().enabled = true;
    s.GetRotationModule().separateAxes = true;
    s.GetRotationModule().y.SetScalar(4.0f);
    s.GetColorModule().enabled = true;
    s.GetColorModule().gradient.SetMinMaxState(kMMGGradient);
    UVModule& uv = s.GetUVModule();
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.animationType = 1;
    // With two tile rows the highest valid row index is 1. A larger one would be pulled back to
    // tilesY - 1 on reading.
    uv.rowIndex = 1;
    // Cycles are cut to a whole number of at least 1 on reading, so a fraction here would not
    // survive the round trip.
    uv.cycles = 3.0f;
    uv.randomRow = false;
    s.GetVelocityModule().enabled = true;
    s.GetVelocityModule().z.SetScalar(-2.0f);
    s.GetVelocityModule().inWorldSpace = true;
    s.GetInheritVelocityModule().enabled = true;
    s.GetInheritVelocityModule().m_Mode = 1;
    s.GetForceModule().enabled = true;
    s.GetForceModule().randomizePerFrame = true;
    s.GetExternalForcesModule().enabled = true;
    s.GetExternalForcesModule().multiplier = 0.5f;
    s.GetClampVelocityModule().enabled = true;
    s.GetClampVelocityModule().separateAxis = true;
    s.GetClampVelocityModule().dampen = 0.25f;
    s.GetSizeBySpeedModule().enabled = true;
    // The lower bound has to stay below the upper one. An equal or reversed pair is pushed 0.001
    // apart by the check, which would change the bytes.
    s.GetSizeBySpeedModule().range = Vector2f(1, 3);
    s.GetRotationBySpeedModule().enabled = true;
    s.GetRotationBySpeedModule().range = Vector2f(2, 8);
    s.GetColorBySpeedModule().enabled = true;
    s.GetColorBySpeedModule().range = Vector2f(0.5f, 4);
    CollisionModule& collision = s.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    collision.collisionMode = 1;
    collision.minKillSpeed = 0.5f;
    // This pattern reads differently with its bytes reversed (0xF0F0F000), so a swapped read that
    // missed this field would show up in the direct comparison of the mask.
    collision.collidesWith = 0x00F0F0F0u;
    collision.maxCollisionShapes = 16;
    collision.quality = 2;
    collision.voxelSize = 2.0f;
    collision.collisionMessages = true;
    collision.collidesWithDynamic = false;
    collision.interiorCollisions = false;
    s.GetSubModule().enabled = true;
}
} // namespace

TEST_F(ParticleSystemTest, ReadsClampWhatTheChecksKeepWithin)
{
    // One row of the table: set puts a raw value straight into a field and get fetches the same
    // field again. Integer and enum fields are returned as float, so that a single float
    // comparison serves the whole table.
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> set;
        std::function<float(ParticleSystem&)> get;
        float expected;
    };
    // Some rows show more than a plain limit. Cycles are truncated rather than rounded (2.7 gives
    // 2), the row index depends on tilesY (7 of 4 rows gives 3), and NaN becomes 0. For reversed
    // ranges, rotation by speed keeps x and lifts y, so (3, 1) gives y = 3.001, while colour and
    // size by speed keep y and lower x, so (5, 2) gives x = 1.999.
    const Case cases[] = {
        {"lengthInSec 0", [](ParticleSystem& s) { s.GetMainSettings().lengthInSec = 0; }, [](ParticleSystem& s) { return s.GetMainSettings().lengthInSec; }, 0.1f},
        {"lengthInSec 500000", [](ParticleSystem& s) { s.GetMainSettings().lengthInSec = 500000; }, [](ParticleSystem& s) { return s.GetMainSettings().lengthInSec; }, 100000.0f},
        {"speed -1", [](ParticleSystem& s) { s.GetMainSettings().speed = -1; }, [](ParticleSystem& s) { return s.GetMainSettings().speed; }, 0.0f},
        {"start delay -3", [](ParticleSystem& s) { s.GetMainSettings().startDelay.SetScalar(-3); }, [](ParticleSystem& s) { return s.GetMainSettings().startDelay.GetScalar(); }, 0.0f},
        {"radius 0", [](ParticleSystem& s) { s.GetShapeModule().radius = 0; }, [](ParticleSystem& s) { return s.GetShapeModule().radius; }, 0.01f},
        {"angle 120", [](ParticleSystem& s) { s.GetShapeModule().angle = 120; }, [](ParticleSystem& s) { return s.GetShapeModule().angle; }, 90.0f},
        {"arc -5", [](ParticleSystem& s) { s.GetShapeModule().arc = -5; }, [](ParticleSystem& s) { return s.GetShapeModule().arc; }, 0.0f},
        {"type -3", [](ParticleSystem& s) { s.GetShapeModule().type = -3; }, [](ParticleSystem& s) { return float(s.GetShapeModule().type); }, 0.0f},
        {"type 20", [](ParticleSystem& s) { s.GetShapeModule().type = 20; }, [](ParticleSystem& s) { return float(s.GetShapeModule().type); }, 14.0f},
        {"placementMode 7", [](ParticleSystem& s) { s.GetShapeModule().placementMode = 7; }, [](ParticleSystem& s) { return float(s.GetShapeModule().placementMode); }, 2.0f},
        {"cycles 2.7", [](ParticleSystem& s) { s.GetUVModule().cycles = 2.7f; }, [](ParticleSystem& s) { return s.GetUVModule().cycles; }, 2.0f},
        {"cycles 0.5", [](ParticleSystem& s) { s.GetUVModule().cycles = 0.5f; }, [](ParticleSystem& s) { return s.GetUVModule().cycles; }, 1.0f},
        {"rowIndex 7 of 4", [](ParticleSystem& s) { s.GetUVModule().tilesY = 4; s.GetUVModule().rowIndex = 7; }, [](ParticleSystem& s) { return float(s.GetUVModule().rowIndex); }, 3.0f},
        {"rotation by speed (3, 1)", [](ParticleSystem& s) { s.GetRotationBySpeedModule().range = Vector2f(3, 1); }, [](ParticleSystem& s) { return s.GetRotationBySpeedModule().range.y; }, 3.001f},
        {"colour by speed (5, 2)", [](ParticleSystem& s) { s.GetColorBySpeedModule().range = Vector2f(5, 2); }, [](ParticleSystem& s) { return s.GetColorBySpeedModule().range.x; }, 1.999f},
        {"size by speed (5, 5)", [](ParticleSystem& s) { s.GetSizeBySpeedModule().range = Vector2f(5, 5); }, [](ParticleSystem& s) { return s.GetSizeBySpeedModule().range.x; }, 4.999f},
        {"start lifetime 0.01", [](ParticleSystem& s) { s.GetInitialModule().startLifetime.SetScalar(0.01f); }, [](ParticleSystem& s) { return s.GetInitialModule().startLifetime.GetScalar(); }, 0.05f},
        {"bounce 3", [](ParticleSystem& s) { s.GetCollisionModule().m_Bounce.SetScalar(3); }, [](ParticleSystem& s) { return s.GetCollisionModule().m_Bounce.GetScalar(); }, 2.0f},
        {"radiusScale 0", [](ParticleSystem& s) { s.GetCollisionModule().radiusScale = 0; }, [](ParticleSystem& s) { return s.GetCollisionModule().radiusScale; }, 0.01f},
        {"rate NaN", [](ParticleSystem& s) { s.GetEmissionModule().rate.SetScalar(std::nanf("")); }, [](ParticleSystem& s) { return s.GetEmissionModule().rate.GetScalar(); }, 0.0f},
        {"dampen 5", [](ParticleSystem& s) { s.GetClampVelocityModule().dampen = 5; }, [](ParticleSystem& s) { return s.GetClampVelocityModule().dampen; }, 1.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* stored = ProduceLooseSystem();
        c.set(*stored);
        // The bytes keep the value as set, because the fields go out before the check changes
        // them. For "speed -1" the stream holds -1 while the stored object ends at 0, so the reads
        // below have to do their own clamping to reach the expected value.
        const std::vector<uint8_t> bytes = WriteObject(*stored);
        // Writing checks the object too (after its fields are written).
        EXPECT_FLOAT_EQ(c.expected, c.get(*stored)) << c.name;
        TypeTree tree;
        GenerateTypeTree(*stored, tree, 0);
        for (ParticleReadKind kind : {ParticleReadKind::kBinary, ParticleReadKind::kSwapped, ParticleReadKind::kVersioned})
        {
            // A new system for each kind keeps a value clamped by one read from being mistaken for
            // the result of the next.
            ParticleSystem* read = ProduceLooseSystem();
            ReadObject(bytes, *read, tree, kind);
            // The scoped enum has no stream output of its own, so it is printed as a number: 0 is
            // binary, 1 swapped, 2 versioned.
            EXPECT_FLOAT_EQ(c.expected, c.get(*read)) << c.name << " " << int(kind);
            Object::DestroySingleObject(read);
        }
        Object::DestroySingleObject(stored);
    }
}

TEST_F(ParticleSystemTest, EverySettingRoundTripsThroughEveryRead)
{
    ParticleSystem* stored = ProduceLooseSystem();
    ChangeEverything(*stored);
    const std::vector<uint8_t> bytes = WriteObject(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);
    // Bytes of an untouched system, made in a lambda that runs at once so that the result can be
    // const and the helper object is gone before the reads begin.
    const std::vector<uint8_t> defaults = [] {
        ParticleSystem* fresh = ProduceLooseSystem();
        std::vector<uint8_t> b = WriteObject(*fresh);
        Object::DestroySingleObject(fresh);
        return b;
    }();
    // If the changed system wrote the same bytes as a default one, a read that stored nothing
    // would still pass the comparisons below.
    ASSERT_NE(defaults, bytes);
    for (ParticleReadKind kind : {ParticleReadKind::kBinary, ParticleReadKind::kSwapped, ParticleReadKind::kVersioned})
    {
        ParticleSystem* read = ProduceLooseSystem();
        ReadObject(bytes, *read, tree, kind);
        // Writing the read system again compares the whole stream at once, including settings that
        // have no check of their own. It can't notice a field that is left out of both writing and
        // reading, which the direct checks after it do for the few fields they name.
        EXPECT_EQ(bytes, WriteObject(*read)) << int(kind);
        EXPECT_EQ(1234u, read->GetMainSettings().randomSeed) << int(kind);
        EXPECT_EQ(0x00F0F0F0u, read->GetCollisionModule().collidesWith) << int(kind);
        EXPECT_EQ(9, read->GetEmissionModule().burstMaxCount[1]) << int(kind);
        EXPECT_TRUE(read->GetShapeModule().randomDirection) << int(kind);
        // Every read marks the procedural flags and the changed scaling mode.
        EXPECT_TRUE(read->GetState().proceduralBlocked) << int(kind);
        EXPECT_FALSE(read->GetState().proceduralCapable) << int(kind);
        EXPECT_TRUE(read->GetState().scalingModeChanged) << int(kind);
        Object::DestroySingleObject(read);
    }
    Object::DestroySingleObject(stored);
}

TEST_F(ParticleSystemTest, TheTypeTreeListsTheFieldsAndModulesInOrder)
{
    ParticleSystem* system = ProduceLooseSystem();
    TypeTree tree;
    GenerateTypeTree(*system, tree, 0);
    EXPECT_EQ(2, tree.Root()->m_Version);
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
    {
        names.push_back(it.GetName());
        // The name has just been added, so the size passes 10 at the eleventh entry,
        // InitialModule. The ten before it are the game object reference and the main settings.
        // From there on, an entry must be named like its type and have "enabled" as its first
        // child.
        if (names.size() > 10)
        {
            EXPECT_STREQ(it.GetName(), it.GetType());
            EXPECT_STREQ("enabled", it.Children().GetName()) << it.GetName();
        }
    }
    // Order matters as much as the names: the plain binary read gets no tree and can tell fields
    // apart only by their position in the stream.
    const std::vector<std::string> expected = {
        "m_GameObject", "lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm", "playOnAwake",
        "moveWithTransform", "scalingMode", "InitialModule", "ShapeModule", "EmissionModule", "SizeModule",
        "RotationModule", "ColorModule", "UVModule", "VelocityModule", "InheritVelocityModule", "ForceModule",
        "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
        "ColorBySpeedModule", "CollisionModule", "SubModule"};
    EXPECT_EQ(expected, names);
    // The first child is m_GameObject, so one step leads to lengthInSec.
    TypeTreeIterator it = tree.Root().Children().Next();
    EXPECT_EQ(4, it->m_ByteSize); // lengthInSec
    // Four steps from lengthInSec pass startDelay, speed and randomSeed and land on looping.
    for (int i = 0; i < 4; ++i)
        it = it.Next();
    EXPECT_STREQ("looping", it.GetName());
    EXPECT_EQ(1, it->m_ByteSize);
    Object::DestroySingleObject(system);
}

TEST_F(ParticleSystemTest, VersionOneDataIsConverted)
{
    LegacyParticleSystem legacy;
    ParticleSystem* read = ReadLegacy(legacy);
    EXPECT_EQ(4.0f, read->GetMainSettings().lengthInSec);
    // The delay has to arrive as a curve in its scalar state, since GetScalar alone would not show
    // which state the conversion left it in.
    EXPECT_EQ(kMMCScalar, read->GetMainSettings().startDelay.GetMinMaxState());
    EXPECT_EQ(2.5f, read->GetMainSettings().startDelay.GetScalar());
    EXPECT_EQ(2, read->GetMainSettings().scalingMode);
    // The default legacy object yields an enabled module with a scalar curve of 0.3. The loop
    // further down covers the other side, where the old value is not positive.
    const InheritVelocityModule& inherit = read->GetInheritVelocityModule();
    EXPECT_TRUE(inherit.enabled);
    EXPECT_EQ(kMMCScalar, inherit.m_Curve.GetMinMaxState());
    EXPECT_FLOAT_EQ(0.3f, inherit.m_Curve.GetScalar());
    EXPECT_EQ(0, inherit.m_Mode);
    EXPECT_EQ(5, read->GetEmissionModule().burstCount[0]);
    EXPECT_EQ(5, read->GetEmissionModule().burstMaxCount[0]);
    EXPECT_EQ(30, read->GetEmissionModule().burstMaxCount[3]); // maxima follow minima
    EXPECT_EQ(30, read->GetEmissionModule().burstCount[3]);
    EXPECT_FLOAT_EQ(0.3f, read->GetCollisionModule().m_Dampen.GetScalar());
    EXPECT_TRUE(read->GetShapeModule().randomDirection);
    Object::DestroySingleObject(read);

    // Zero is the boundary and -1 lies beyond it. Both must leave the module disabled with its
    // curve at 1, so the old number is not copied into the curve.
    for (float inheritVelocity : {0.0f, -1.0f})
    {
        LegacyParticleSystem other;
        other.inheritVelocity = inheritVelocity;
        // The default legacy shape type turned randomDirection on above. Type 5 must leave it off,
        // so both outcomes of the shape conversion are covered.
        other.shapeType = 5;
        ParticleSystem* plain = ReadLegacy(other);
        EXPECT_FALSE(plain->GetInheritVelocityModule().enabled) << inheritVelocity;
        EXPECT_EQ(1.0f, plain->GetInheritVelocityModule().m_Curve.GetScalar()) << inheritVelocity;
        EXPECT_FALSE(plain->GetShapeModule().randomDirection);
        Object::DestroySingleObject(plain);
    }
}

TEST_F(ParticleSystemTest, ResetOnAddRestoresDefaultsAndEmptiesThePlaneCache)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ChangeEverything(*system);
    VoxelCollisionCache::Record record{{1, 2, 3, 4}};
    system->GetCollisionModule().planeCache.Store(Vector3f(1, 2, 3), Vector3f(0, 1, 0), record, 1, 2, 0.5f);
    // ChangeEverything does not touch the plane cache, so an entry is stored by hand. Without
    // proof that it is there, the count of 0 after the reset would show nothing.
    ASSERT_EQ(1u, system->GetCollisionModule().planeCache.GetEntryCount());
    system->SmartReset();
    EXPECT_EQ(0u, system->GetCollisionModule().planeCache.GetEntryCount());
    // The values checked here differ from those ChangeEverything set (length 7.5, 77 particles, a
    // box, emission type 1, four tile columns), so they can only come from the reset.
    EXPECT_EQ(5.0f, system->GetMainSettings().lengthInSec);
    EXPECT_TRUE(system->GetMainSettings().playOnAwake);
    EXPECT_EQ(1000, system->GetInitialModule().maxNumParticles);
    EXPECT_EQ(kShapeCone, system->GetShapeModule().type);
    EXPECT_EQ(0, system->GetEmissionModule().m_Type);
    EXPECT_FALSE(system->GetCollisionModule().enabled);
    EXPECT_EQ(1, system->GetUVModule().tilesX);
    ParticleSystem* fresh = ProduceLooseSystem();
    ParticleSystem* reset = system;
    // Settings equal a fresh system's, except the shape's kept "enabled".
    reset->GetShapeModule().enabled = true;
    std::vector<uint8_t> freshBytes = WriteObject(*fresh);
    std::vector<uint8_t> resetBytes = WriteObject(*reset);
    // The sizes must agree before the comparison below, because std::equal is given no end for its
    // second range and would run past a shorter buffer. This assertion ends the test first.
    ASSERT_EQ(freshBytes.size(), resetBytes.size());
    // The game object reference differs; everything after it matches.
    EXPECT_TRUE(std::equal(freshBytes.begin() + 12, freshBytes.end(), resetBytes.begin() + 12));
    // Only the loose system is destroyed here. The other one sits on a game object listed in
    // roots, and TearDown destroys it.
    Object::DestroySingleObject(fresh);
}

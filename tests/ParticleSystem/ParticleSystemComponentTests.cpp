/*
 * Checks the particle system component from outside: when it is in the global update list, how
 * much storage it reserves, and what its transform and settings lead to. Play puts a system in the
 * list and reserves its particles, Stop ends emission but leaves it listed, and Clear takes a
 * stopped system off. Tests that need a fresh start therefore call Stop, Clear and Play in that
 * order. Tests that reparent or destroy an object also correct the fixture's roots, so that it
 * doesn't keep a pointer to something owned elsewhere or already gone.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Searches the list by address instead of asking the system for its stored index, so it holds even
// if the two disagree.
bool IsListed(const ParticleSystem& system)
{
    for (ParticleSystem* listed : GetParticleSystemUpdateList()->systems)
        if (listed == &system)
            return true;
    return false;
}
} // namespace

TEST_F(ParticleSystemTest, AddingASystemAddsItsRendererAndPlaysOnAwake)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ASSERT_NE(nullptr, system);
    EXPECT_NE(nullptr, system->GetGameObject().QueryComponentExactClassID(kClassParticleSystemRenderer));
    EXPECT_TRUE(system->GetState().playing);
    EXPECT_TRUE(IsListed(*system));
    EXPECT_EQ(1u, system->EstimateMaxParticles());
}

TEST_F(ParticleSystemTest, PlayStopClearAndDeactivateMoveBetweenStates)
{
    ParticleSystem* inactive = MakeSystem("Inactive", nullptr, false);
    // The object was made inactive, and Play must then change nothing.
    inactive->Play(true);
    EXPECT_FALSE(inactive->GetState().playing);
    EXPECT_FALSE(IsListed(*inactive));

    ParticleSystem* system = MakeSystem("Emitter");
    system->GetMainSettings().playOnAwake = false;
    // The system began playing when it was made. Stop alone would leave it listed, so Clear
    // follows, and the Play below then lists it anew and makes a fresh reservation.
    system->Stop();
    system->Clear(false, false);
    ASSERT_FALSE(IsListed(*system));
    // A reservation of min("maxNumParticles", estimate): 2000 per second for
    // a second is capped at the default 1000; 40 stays 40.
    system->GetEmissionModule().rate.SetScalar(2000.0f);
    system->Play(true);
    EXPECT_TRUE(IsListed(*system));
    EXPECT_EQ(1000u, system->GetParticles().GetCapacity());
    EXPECT_FALSE(system->GetState().stopEmitting);
    EXPECT_EQ(0, system->GetState().loopCount);

    system->Stop();
    EXPECT_TRUE(IsListed(*system));
    EXPECT_TRUE(system->GetState().stopEmitting);
    // A stopped system goes on counting as playing, and stays in the list, until it is cleared.
    EXPECT_TRUE(system->GetState().playing);
    system->Clear(false, false);
    EXPECT_FALSE(IsListed(*system));
    EXPECT_FALSE(system->GetState().playing);

    ParticleSystem* small = MakeSystem("Small");
    small->Stop();
    small->Clear(false, false);
    small->GetEmissionModule().rate.SetScalar(40.0f);
    small->Play(true);
    EXPECT_EQ(40u, small->GetParticles().GetCapacity());

    // Deactivation empties and unlists.
    small->GetParticles().Resize(3);
    small->GetGameObject().SetActive(false);
    EXPECT_EQ(0u, small->GetParticleCount());
    EXPECT_FALSE(IsListed(*small));
    EXPECT_TRUE(small->GetState().stopEmitting);
    EXPECT_TRUE(small->GetState().needsRestart);
}

TEST_F(ParticleSystemTest, ClearKeepsAPlayingSystemListedAndBoundsFarAway)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetParticles().Resize(4);
    system->GetStaging().Resize(2);
    system->Clear(true, false);
    EXPECT_EQ(0u, system->GetParticleCount());
    EXPECT_EQ(0u, system->GetStaging().GetParticleCount());
    // Unlike in the previous test, Stop was not called, so Clear drops live and staged particles
    // but keeps the system in the list.
    EXPECT_TRUE(IsListed(*system)); // still emitting
    EXPECT_EQ(Vector3f(3.4e19f, 3.4e19f, 3.4e19f), system->GetState().boundsMin);
    EXPECT_EQ(Vector3f(3.4e19f, 3.4e19f, 3.4e19f), system->GetState().boundsMax);
}

TEST_F(ParticleSystemTest, DestroyingAListedSystemTakesItOffTheList)
{
    ParticleSystem* first = MakeSystem("First");
    ParticleSystem* second = MakeSystem("Second");
    ASSERT_EQ(2u, ListedCount());
    ASSERT_EQ(0, first->GetUpdateListIndex());
    // Destroyed without a deactivation (as when its object was inactive).
    Object::DestroySingleObject(first);
    ASSERT_EQ(1u, ListedCount());
    EXPECT_EQ(second, GetParticleSystemUpdateList()->systems[0]);
    // Each system stores its own place in the list. Removing the first moves the second from 1 to
    // 0, and a stale index would make its later removal touch the wrong entry.
    EXPECT_EQ(0, second->GetUpdateListIndex());
}

TEST_F(ParticleSystemTest, ReparentingSpreadsTheRootsPlayOnAwake)
{
    ParticleSystem* root = MakeSystem("Root");
    root->GetMainSettings().playOnAwake = false;
    ParticleSystem* child = MakeSystem("Child");
    ParticleSystem* grandchild = MakeSystem("Grandchild", &child->GetGameObject());
    ASSERT_TRUE(child->GetMainSettings().playOnAwake);

    // A change mask with bit 0x100 is not followed.
    child->GetGameObject().GetTransform().SendTransformChanged(kParentingChanged | 0x100);
    EXPECT_TRUE(grandchild->GetMainSettings().playOnAwake);

    child->GetGameObject().GetTransform().SetParent(&root->GetGameObject().GetTransform());
    // The child now belongs to the root's hierarchy. Left in roots it would be listed as a top
    // object too, and be destroyed once with its parent and once by itself.
    roots.erase(std::find(roots.begin(), roots.end(), &child->GetGameObject()));
    EXPECT_FALSE(child->GetMainSettings().playOnAwake);
    EXPECT_FALSE(grandchild->GetMainSettings().playOnAwake);
    EXPECT_FALSE(root->GetMainSettings().playOnAwake);
    // The search climbs past the child, which is a system as well, to the topmost one.
    EXPECT_EQ(root, grandchild->GetRootSystem());
}

TEST_F(ParticleSystemTest, TheEstimateAddsTheLargestBurstsWithinOneLifetime)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    EmissionModule& emission = system->GetEmissionModule();
    emission.rate.SetScalar(10.0f);
    emission.m_BurstCount = 3;
    const float times[3] = {0.0f, 1.0f, 5.0f};
    const uint16_t maxima[3] = {10, 20, 25};
    for (int i = 0; i < 3; ++i)
    {
        emission.burstTime[i] = times[i];
        emission.burstMaxCount[i] = maxima[i];
    }
    // With a 2 s lifetime the bursts at 0 s and 1 s are alive together, 30 in all, while the one
    // at 5 s stands alone with 25. The larger sum joins the rate's share of 10 * 2.
    EXPECT_EQ(50u, system->EstimateMaxParticles()); // 20 + (10 + 20)

    // Counts from files saturate instead of wrapping.
    emission.m_BurstCount = 200; // counts as 4
    // A rate that is not a number adds nothing, so the bursts alone remain, and a negative rate
    // below is treated the same way.
    emission.rate.SetScalar(std::numeric_limits<float>::quiet_NaN());
    // The fourth slot (time 0, 30) joins the third's lifetime window: 25 + 30.
    EXPECT_EQ(55u, system->EstimateMaxParticles());
    emission.rate.SetScalar(1e30f);
    // The product is far beyond 32 bits and stops at the largest value.
    EXPECT_EQ(0xFFFFFFFFu, system->EstimateMaxParticles());
    emission.rate.SetScalar(-5.0f);
    EXPECT_EQ(55u, system->EstimateMaxParticles());
    // However large the estimate, the reservation stays within the cap.
    system->RemoveFromUpdateList();
    emission.rate.SetScalar(1e30f);
    // This limit is over a billion and the estimate is saturated, so neither of them can be what
    // holds the capacity at 50000.
    system->GetInitialModule().maxNumParticles = 1 << 30;
    system->AddToUpdateList();
    EXPECT_EQ(50000u, system->GetParticles().GetCapacity());
}

TEST_F(ParticleSystemTest, TheEmitterMatrixFollowsTheScalingMode)
{
    ParticleSystem* system = MakeSystem("Emitter");
    GameObject* parent = MakeObject("Parent");
    parent->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    Transform& transform = system->GetGameObject().GetTransform();
    transform.SetParent(&parent->GetTransform());
    roots.erase(std::find(roots.begin(), roots.end(), &system->GetGameObject()));
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    transform.SetLocalScale(Vector3f(3, 3, 3));

    // The parent's scale of 2 and the local 3 combine to 6. Mode 0 applies the 6 to the emitter,
    // mode 1 takes the local 3 alone, and mode 2 leaves the emitter at 1 and hands the 6 to the
    // shape.
    struct Case
    {
        int32_t mode;
        Vector3f emitterScale, shapeScale;
        float xAxisLength;
    } cases[] = {
        {0, Vector3f(6, 6, 6), Vector3f(1, 1, 1), 6.0f},
        {1, Vector3f(3, 3, 3), Vector3f(1, 1, 1), 3.0f},
        {2, Vector3f(1, 1, 1), Vector3f(6, 6, 6), 1.0f},
        {7, Vector3f(3, 3, 3), Vector3f(1, 1, 1), 3.0f}, // unknown modes behave as 1
    };
    for (const Case& c : cases)
    {
        system->GetMainSettings().scalingMode = c.mode;
        Matrix4x4f m;
        system->UpdateEmitterMatrix(m);
        EXPECT_EQ(c.emitterScale, system->GetState().emitterScale) << c.mode;
        EXPECT_EQ(c.shapeScale, system->GetState().shapeScale) << c.mode;
        // The matrix must carry the emitter's scale and not the shape's: in mode 2 the axis stays
        // at length 1.
        EXPECT_FLOAT_EQ(c.xAxisLength, Magnitude(m.MultiplyVector3(Vector3f(1, 0, 0)))) << c.mode;
        // The position doesn't depend on the mode: the local offset of 1 is scaled by the parent's
        // 2 throughout.
        EXPECT_EQ(Vector3f(2, 0, 0), m.GetPosition()) << c.mode;
    }
}

TEST_F(ParticleSystemTest, ProceduralModeNeedsLocalSpaceAndFittingCurves)
{
    ParticleSystem* system = MakeSystem("Emitter");
    EXPECT_TRUE(system->IsProceduralCapable());
    system->GetMainSettings().moveWithTransform = false;
    EXPECT_FALSE(system->IsProceduralCapable());
    // Each setting is put back before the next is tried, so that a refusal has a single cause.
    system->GetMainSettings().moveWithTransform = true;
    system->GetCollisionModule().enabled = true;
    EXPECT_FALSE(system->IsProceduralCapable());
    system->GetCollisionModule().enabled = false;
    VelocityModule& velocity = system->GetVelocityModule();
    velocity.enabled = true;
    EXPECT_TRUE(system->IsProceduralCapable());
    // Ten keys from 0.05 to 0.95 come on top of those the curve already has. The enabled module
    // was accepted just before, so it is the curve with this many keys that rules procedural mode
    // out.
    for (int i = 0; i < 10; ++i)
        velocity.y.GetMaxCurve().AddKey(Keyframe(0.1f * float(i) + 0.05f, 1.0f));
    velocity.y.SetMinMaxState(kMMCCurve);
    EXPECT_FALSE(system->IsProceduralCapable());
    velocity.enabled = false;
    system->GetForceModule().enabled = true;
    system->GetForceModule().randomizePerFrame = true;
    EXPECT_FALSE(system->IsProceduralCapable());
}

TEST_F(ParticleSystemTest, TheStartDelayIsTheSameOnEveryPlay)
{
    ParticleSystem* system = MakeSystem("Emitter");
    MinMaxCurve& delay = system->GetMainSettings().startDelay;
    delay.SetMinMaxState(kMMCTwoConstants);
    delay.SetScalar(1.0f);
    // The two constants are the first keys of the minimum and maximum curves, and the scalar of 1
    // leaves them unscaled, so the delay lies between 1 and 3.
    delay.GetMinCurve().GetKeysForEditing()[0].value = 1.0f;
    delay.GetMaxCurve().GetKeysForEditing()[0].value = 3.0f;
    const float first = system->GetStartDelayValue();
    EXPECT_EQ(first, system->GetStartDelayValue());
    // The delay is drawn from a generator newly seeded with 0, not from one that moves on with
    // use, so asking twice gives the same answer. A draw of 0.25, for example, would mean 1 + 2 *
    // 0.25 = 1.5.
    EXPECT_FLOAT_EQ(1.0f + 2.0f * ParticleRandom(0).GetFloat(), first);
    system->Stop();
    system->Clear(false, false);
    system->Play(true);
    EXPECT_EQ(first, system->GetState().startDelayLeft);
}

TEST_F(ParticleSystemTest, AGeometryJobsReferenceKeepsTheRenderDataAlive)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ParticleSystemParticles& particles = system->GetParticles();
    particles.Resize(5);
    particles.AddReference(); // as a pending geometry job holds it
    // The module pointers are fetched while the system exists, since it can't be asked for them
    // after its destruction.
    const ParticleSystemRenderModules modules = system->GetRenderModules();
    modules.color->gradient.SetMaxColor(ColorRGBA32(1, 2, 3, 4));
    // Destroying the system gives up its own reference, and the one added above keeps the
    // particles and modules readable.
    DestroyHierarchy(&system->GetGameObject());
    roots.clear();
    // Alive until the job lets go (AddressSanitizer watches these reads).
    EXPECT_EQ(5u, particles.GetParticleCount());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), modules.color->gradient.GetMaxColor());
    EXPECT_EQ(1000, modules.initial->maxNumParticles);
    EXPECT_FALSE(modules.uv->enabled);
    EXPECT_FALSE(modules.sizeBySpeed->enabled);
    EXPECT_EQ(1, particles.GetReferenceCount());
    // This drops the last reference, so neither the particles nor the modules may be read
    // afterwards.
    ReleaseParticleRenderData(&particles, modules); // frees them (LeakSanitizer would see them otherwise)
}

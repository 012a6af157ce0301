// The particle frame on four job workers with a clock the test drives: the
// player-loop hooks, the list's changes, the world-collision budget,
// determinism across worker counts and steady frames; Simulate, prewarm and
// the procedural mode.
#include "tests/ParticleSystem/ParticleFrameFixture.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticlesModule.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

// ---- The frame ----

TEST_F(ParticleFrameTest, TheHooksAndTheModuleAreInPlace)
{
    EXPECT_EQ(&ParticleSystem::BeginUpdateAll, GetPlayerLoopHooks().ParticlesBeginUpdateAll);
    EXPECT_EQ(&ParticleSystem::EndUpdateAll, GetPlayerLoopHooks().ParticlesEndUpdateAll);
    // The module's callbacks publish the interface and take it back.
    ModuleCallbackBlock block = {};
    // The block collects callbacks as plain function pointers and the test calls them itself,
    // creation first. The cleanup call is needed as much as the creation call, because the
    // published interface is global and would otherwise stay set for the tests that follow.
    RegisterParticlesModule(block);
    ASSERT_EQ(1, block.creationCount);
    ASSERT_EQ(1, block.cleanupCount);
    block.creation[0]();
    EXPECT_NE(nullptr, GetIParticleSystem());
    block.cleanup[0]();
    EXPECT_EQ(nullptr, GetIParticleSystem());
}

TEST_F(ParticleFrameTest, ATimeScaleOfZeroTouchesNoSystem)
{
    ParticleSystem* system = BurstSystem("Emitter", 10);
    // The first frame fires the burst at time 0, so there are 10 live particles whose bytes could
    // change. Without them the later comparison would compare two empty buffers.
    Frame(0.02);
    ASSERT_EQ(10u, system->GetParticleCount());
    const std::vector<uint8_t> before = ParticleFrameStorageBytes(system->GetParticles());
    time->SetTimeScale(0.0f);
    // Cleared by hand, so a true value after the first hook could come only from that hook and not
    // from the frame before.
    system->GetState().preUpdated = false;
    ParticleFrameNow() += 0.02;
    time->Update();
    // The hooks are called one at a time and not through Frame, because jobsInFlight has to be
    // read between them.
    ParticleSystem::BeginUpdateAll();
    EXPECT_FALSE(GetParticleSystemUpdateList()->jobsInFlight);
    EXPECT_FALSE(system->GetState().preUpdated);
    ParticleSystem::EndUpdateAll();
    // The bytes include agePercent and position, so ageing or moving the particles by even one
    // step would show up here.
    EXPECT_EQ(before, ParticleFrameStorageBytes(system->GetParticles()));
    EXPECT_EQ(0, system->GetUpdateListIndex());
}

TEST_F(ParticleFrameTest, InactiveSystemsLeaveInTheFirstHookAndFinishedOnesInTheSecond)
{
    ParticleSystem* hidden = MakeSystem("Hidden", nullptr, false);
    hidden->AddToUpdateList(); // listed, but its object is inactive
    ParticleSystem* running = BurstSystem("Running", 3);
    // A burst of 0 together with Stop leaves a system with no particles and no emission to come.
    // It still counts as listed until the second hook finds that it has ended.
    ParticleSystem* finished = BurstSystem("Finished", 0);
    finished->Stop();
    ASSERT_EQ(3u, ListedCount());
    ParticleFrameNow() += 0.02;
    time->Update();
    ParticleSystem::BeginUpdateAll();
    // The list fills a freed slot with another entry. Taking out hidden at slot 0 moves finished
    // there, so a walk that went on to the next slot at once would skip finished.
    EXPECT_EQ(-1, hidden->GetUpdateListIndex());
    // The system moved into the freed slot is still pre-updated.
    EXPECT_TRUE(finished->GetState().preUpdated);
    EXPECT_TRUE(running->GetState().preUpdated);
    EXPECT_TRUE(GetParticleSystemUpdateList()->jobsInFlight);
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(GetParticleSystemUpdateList()->jobsInFlight);
    EXPECT_EQ(-1, finished->GetUpdateListIndex());
    EXPECT_FALSE(finished->GetState().playing);
    // When finished leaves slot 0 in its turn, running is the one system left and takes that slot,
    // so its stored index has to follow to 0.
    EXPECT_EQ(0, running->GetUpdateListIndex());
    EXPECT_EQ(3u, running->GetParticleCount());
}

TEST_F(ParticleFrameTest, ManySystemsRunFromTemporaryJobArrays)
{
    // 125 systems: more than the stack arrays hold; the main group of 125
    // (and of 65 below) is not sorted, and every system still runs.
    std::vector<ParticleSystem*> systems;
    // The burst sizes run from 1 to 9 and repeat, for example 1 for system 0, 9 for system 8 and 1
    // again for system 9. A job that worked on a neighbour's data would leave a wrong count.
    for (int i = 0; i < 125; ++i)
        systems.push_back(BurstSystem("Many", 1 + i % 9));
    systems[3]->GetCollisionModule().enabled = true; // a group of its own
    Frame(0.02);
    for (int i = 0; i < 125; ++i)
    {
        EXPECT_EQ(size_t(1 + i % 9), systems[size_t(i)]->GetParticleCount()) << i;
        // The world bounds serve as the sign that the post-update reached this system as well, not
        // just the particle job.
        EXPECT_TRUE(systems[size_t(i)]->GetRenderer()->GetWorldBounds().GetExtent().x > 0.5f) << i;
    }
    for (int i = 0; i < 60; ++i)
        DestroyHierarchy(&systems[size_t(i)]->GetGameObject());
    // The pointers to destroyed objects must leave roots as well, since whatever walks roots later
    // would destroy them a second time. Erasing the first 60 matches the loop above because roots
    // holds the objects in the order they were made.
    roots.erase(roots.begin(), roots.begin() + 60);
    Frame(0.02);
    // 125 systems less the 60 destroyed leaves 65, so destroying an object also takes its system
    // off the list.
    EXPECT_EQ(65u, ListedCount());
}

TEST_F(ParticleFrameTest, SyncingWhileJobsRunFinishesEveryPostUpdate)
{
    ParticleSystem* a = BurstSystem("A", 4);
    ParticleSystem* b = BurstSystem("B", 6);
    ParticleFrameNow() += 0.02;
    time->Update();
    ParticleSystem::BeginUpdateAll();
    // What an internal call or the renderer flush does first.
    CreateParticlesModule();
    // The jobs started by the first hook are still open here. SyncJobs has to wait for them and
    // also do the work that the second hook would have done, which the bounds below confirm before
    // that hook runs.
    GetIParticleSystem()->SyncJobs();
    DestroyParticlesModule();
    EXPECT_FALSE(GetParticleSystemUpdateList()->jobsInFlight);
    for (ParticleSystem* system : {a, b})
        EXPECT_TRUE(system->GetRenderer()->GetWorldBounds().GetExtent().x > 0.5f);
    EXPECT_EQ(4u, a->GetParticleCount());
    EXPECT_EQ(6u, b->GetParticleCount());
    // The second hook still runs after an early sync, now with no jobs in flight, and has to cope
    // with that.
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleFrameTest, TheWorldCollisionBudgetIsSharedAndQualityTwoQueriesEveryFifthUpdate)
{
    quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 7;
    const struct
    {
        int32_t quality;
        size_t count;
    } setups[] = {{1, 5}, {2, 10}, {0, 3}};
    ParticleSystem* systems[3];
    for (int i = 0; i < 3; ++i)
    {
        systems[i] = BurstSystem("Colliding", 0);
        CollisionModule& collision = systems[i]->GetCollisionModule();
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.quality = setups[i].quality;
        // Resize gives each system its particle count directly. The burst of 0 adds none and no
        // frame runs, so the counts stay at 5, 10 and 3 through all ten updates.
        systems[i]->GetParticles().Resize(setups[i].count);
    }
    std::vector<int32_t> budgets[3];
    // Ten updates cover the cycle of five twice, so the shared update has to come at index 4 and
    // again at index 9.
    for (int update = 0; update < 10; ++update)
    {
        ParticleSystem::DistributeCollisionBudget();
        for (int i = 0; i < 3; ++i)
            budgets[i].push_back(systems[i]->collisionBudgetThisFrame);
    }
    // Quality 0 takes every particle; quality 1 alone gets min(7, 5); on the
    // fifth update both share: 3 and 3, then the first 1 more.
    EXPECT_EQ(std::vector<int32_t>(10, 3), budgets[2]);
    // On a shared update 4 + 3 uses up the 7 exactly. The quality 0 system gets its 3 on top,
    // which makes 10 in all, so its queries are not charged to the budget. On the other updates 5
    // of the 7 are used and 2 are left over.
    EXPECT_EQ((std::vector<int32_t>{5, 5, 5, 5, 4, 5, 5, 5, 5, 4}), budgets[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 3, 0, 0, 0, 0, 3}), budgets[1]);
}

TEST_F(ParticleFrameTest, SeededSystemsSimulateAlikeOnAnyNumberOfWorkers)
{
    std::vector<std::vector<uint8_t>> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        // Run 0 has no workers, so the main thread runs the jobs while it waits; run 1 spreads
        // them over four workers. Results that depended on the order of the jobs would differ
        // between the two.
        UseWorkers(run == 0 ? 0 : 4);
        RestartClock();
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 50; ++i)
        {
            ParticleSystem* s = MakeSystem("Seeded");
            // The seed depends only on the system's index, so system i draws the same random
            // numbers in both runs and differs from its neighbours.
            s->GetMainSettings().randomSeed = uint32_t(i + 1);
            s->GetShapeModule().type = i % 5; // spheres, hemispheres, cones
            EmissionModule& emission = s->GetEmissionModule();
            emission.rate.SetScalar(float(10 + i));
            emission.m_BurstCount = 1;
            emission.burstTime[0] = 0.5f;
            emission.burstCount[0] = 5;
            // A lower bound of 5 and an upper bound of 15 leave the size of the burst to a random
            // draw, so emission depends on the seed too.
            emission.burstMaxCount[0] = 15;
            InitialModule& initial = s->GetInitialModule();
            initial.startLifetime.SetMinMaxState(kMMCTwoConstants);
            // The curves are edited after the state is set. Each particle then draws its own
            // lifetime between 0.5 and 2 seconds.
            initial.startLifetime.GetMinCurve().GetKeysForEditing()[0].value = 0.5f;
            initial.startLifetime.GetMaxCurve().GetKeysForEditing()[0].value = 2.0f;
            initial.gravityModifier = 0.0f;
            // The divisors 2, 3, 4 and 5 give different mixes of modules: system 0 runs all four,
            // system 1 none, and system 6 velocity and rotation only.
            s->GetVelocityModule().enabled = i % 2 == 0;
            s->GetVelocityModule().y.SetMinMaxState(kMMCTwoConstants);
            s->GetRotationModule().enabled = i % 3 == 0;
            s->GetClampVelocityModule().enabled = i % 4 == 0;
            s->GetForceModule().enabled = i % 5 == 0;
            s->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            s->Play(false);
            systems.push_back(s);
        }
        // 200 frames of 1/60 s make about 3.3 s. That is past the burst at 0.5 s and longer than
        // the longest life of 2 s, so the comparison covers deaths as well as births.
        for (int frame = 0; frame < 200; ++frame)
            Frame(1.0 / 60.0);
        for (ParticleSystem* s : systems)
            runs[run].push_back(ParticleFrameStorageBytes(s->GetParticles()));
        // The first run's systems must be gone before the second run starts, or they would be
        // updated along with the new ones.
        for (GameObject* go : roots)
            DestroyHierarchy(go);
        roots.clear();
    }
    ASSERT_EQ(50u, runs[1].size());
    // Two empty buffers compare equal and would prove nothing, so each of the 50 systems must also
    // have live particles.
    size_t live = 0;
    for (size_t i = 0; i < 50; ++i)
    {
        EXPECT_EQ(runs[0][i], runs[1][i]) << "system " << i;
        live += runs[0][i].empty() ? 0 : 1;
    }
    EXPECT_EQ(50u, live);
}

TEST_F(ParticleFrameTest, SteadyFramesAllocateNothing)
{
    for (int i = 0; i < 10; ++i)
    {
        ParticleSystem* s = MakeSystem("Steady");
        // A rate of 60 with lives of 0.5 s settles at about 30 particles, with roughly one born
        // and one dying in each frame of 1/60 s.
        s->GetEmissionModule().rate.SetScalar(60.0f);
        s->GetInitialModule().startLifetime.SetScalar(0.5f);
        s->GetVelocityModule().enabled = true;
        s->Play(false);
    }
    JobQueue& queue = GetJobQueue();
    auto frame = [&] {
        Frame(1.0 / 60.0);
        // Workers may still hold free lists when the frame's jobs are done. Waiting until they
        // have given them back keeps the next frame from depending on how the threads happened to
        // be scheduled.
        while (queue.DoWorkersHoldFreeLists())
            std::this_thread::yield();
    };
    // 60 frames are one second, or two full lifetimes, so the storage has reached its steady size.
    for (int i = 0; i < 60; ++i)
        frame();
    // Warming up goes on until five frames in a row allocate nothing, and a single allocation sets
    // the count back to 0. The limit of 100 frames keeps the loop finite if that never happens.
    for (int i = 0, quiet = 0; i < 100 && quiet < 5; ++i)
    {
        const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
        frame();
        quiet = GetMemoryManager().GetHeapAllocationCount() == before ? quiet + 1 : 0;
    }
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(0u, GetMemoryManager().GetHeapAllocationCount() - before);
}

// ---- Simulate and prewarm ----

TEST_F(ParticleFrameTest, ARestartedSimulateCoversTheLastWindowOfLives)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetInitialModule().startLifetime.SetScalar(5.0f);
    system->GetEmissionModule().rate.SetScalar(10.0f);
    // (1000, restart), fixed step 0.02: r = fmod(1000, 0.02) and 995 - r is
    // 995 in float, so the window starts at loop time 0.
    float window = 0.0f;
    ASSERT_TRUE(system->CalculatePrewarm(1000.0f, window));
    EXPECT_EQ(5.0f + std::fmod(1000.0f, 0.02f), window);
    EXPECT_FLOAT_EQ(5.0000224f, window);
    EXPECT_EQ(0.0f, system->GetState().loopTime);

    // Prewarm of a cycle of 3 with lifetime 5: 5 s from loop time 1.
    system->GetMainSettings().lengthInSec = 3.0f;
    system->GetMainSettings().prewarm = true;
    ASSERT_TRUE(system->CalculatePrewarm(0.0f, window));
    EXPECT_EQ(5.0f, window);
    // The window has to end on a cycle boundary. Two cycles of 3 s are 6 s, and 5 s back from
    // there is loop time 1.
    EXPECT_FLOAT_EQ(1.0f, system->GetState().loopTime);

    // CalculatePrewarm has moved the loop time, and the settings were changed for the prewarm
    // case. The settings are put back here, while the restart passed to Simulate takes care of the
    // state.
    system->GetMainSettings().prewarm = false;
    system->GetMainSettings().lengthInSec = 5.0f;
    system->Simulate(1000.0f, true);
    const ParticleSystemState& state = system->GetState();
    // Simulate leaves the system stopped and off the update list, so later frames do not move it
    // on from the time that was asked for.
    EXPECT_FALSE(state.playing);
    EXPECT_FALSE(state.needsRestart);
    EXPECT_EQ(-1, system->GetUpdateListIndex());
    // The window's end, time 1000 of the cycle: 5 or just past the wrap to 0.
    EXPECT_LT(std::min(std::fabs(state.loopTime - 5.0f), state.loopTime), 0.03f) << state.loopTime;
    EXPECT_NEAR(50.0f, float(system->GetParticleCount()), 2.0f); // rate 10 over a 5 s life
}

TEST_F(ParticleFrameTest, SimulateEndsEmptyWhenTooLateOrTooLarge)
{
    ParticleSystem* late = MakeSystem("Late");
    late->GetMainSettings().looping = false;
    late->GetInitialModule().startLifetime.SetScalar(2.0f);
    // A system that does not loop stops emitting at the end of its cycle, and its last particles
    // live 2 s more. At 8 s they are all dead, so the result is an empty system that no longer
    // emits.
    late->Simulate(8.0f, true);
    EXPECT_EQ(0u, late->GetParticleCount());
    EXPECT_TRUE(late->GetState().stopEmitting);
    EXPECT_EQ(-1, late->GetUpdateListIndex());

    ParticleSystem* huge = MakeSystem("Huge");
    LogCapture log;
    // Near 300000 neighbouring floats are 0.03125 apart, more than the fixed step of 0.02, so the
    // time can no longer be stepped exactly. The call gives up with a message and leaves the
    // system empty.
    huge->Simulate(300000.0f, true);
    EXPECT_EQ(1, LogCapture::CountMessages("Precision issue while prewarming particle system - 'Duration' or "
                                           "'Start Lifetime' is likely a too large value."));
    EXPECT_EQ(0u, huge->GetParticleCount());
    // The message comes with each failing call and not just the first, so the running count goes
    // to 2.
    huge->Simulate(300000.0f, true);
    EXPECT_EQ(2, LogCapture::CountMessages("Precision issue while prewarming particle system - 'Duration' or "
                                           "'Start Lifetime' is likely a too large value."));

    // A non-finite time does nothing at all.
    ParticleSystem* still = BurstSystem("Still", 4);
    Frame(0.02);
    const float accumulator = still->GetState().timeAccumulator;
    for (const float t : {INFINITY, -INFINITY, NAN})
        for (const bool restart : {false, true})
            still->Simulate(t, restart);
    // NaN is equal to nothing, itself included, so this check would also fail if a NaN had been
    // added to the accumulator.
    EXPECT_EQ(accumulator, still->GetState().timeAccumulator);
    EXPECT_EQ(4u, still->GetParticleCount());
}

TEST_F(ParticleFrameTest, PlayAfterSimulateContinuesAndTheDelayCountsOnce)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetShapeModule().enabled = false;
    system->Simulate(1.0f, true);
    const float loopTime = system->GetState().loopTime;
    const size_t count = system->GetParticleCount();
    // The tolerance is one fixed step of 0.02 plus a little rounding, because the simulation stops
    // on a whole step.
    EXPECT_NEAR(1.0f, loopTime, 0.021f);
    system->Play(true);
    // Play must not restart a system that Simulate has placed: loop time and particles are still
    // the same before the next frame runs.
    EXPECT_EQ(loopTime, system->GetState().loopTime);
    EXPECT_EQ(count, system->GetParticleCount());
    Frame(0.02);
    EXPECT_NEAR(loopTime + 0.02f, system->GetState().loopTime, 1e-4f);

    // A delay of 0.5 is taken off a restarted 2 s once: 1.5 s run.
    ParticleSystem* delayed = MakeSystem("Delayed");
    MakeConstantCurve(delayed->GetMainSettings().startDelay, 0.5f);
    delayed->Simulate(2.0f, true);
    EXPECT_NEAR(1.5f, delayed->GetState().loopTime, 0.021f);
}

TEST_F(ParticleFrameTest, SubEmitterChainsAddTheirLifetimesAndLoopsAreCut)
{
    ParticleSystem* a = MakeSystem("A");
    ParticleSystem* b = MakeSystem("B");
    ParticleSystem* c = MakeSystem("C");
    // The index is the kind times two, so each kind has two neighbouring slots and the test uses
    // the first of them.
    a->GetSubModule().subEmitters[kSubEmitterDeath * 2] = PPtr<ParticleSystem>(b);
    a->GetSubModule().subEmitters[kSubEmitterBirth * 2] = PPtr<ParticleSystem>(a); // itself: skipped
    b->GetSubModule().subEmitters[kSubEmitterCollision * 2] = PPtr<ParticleSystem>(c);
    c->GetSubModule().subEmitters[kSubEmitterBirth * 2] = PPtr<ParticleSystem>(a); // back to the start: cut
    a->GetInitialModule().startLifetime.SetScalar(5.0f);
    b->GetInitialModule().startLifetime.SetScalar(2.0f);
    c->GetInitialModule().startLifetime.SetScalar(3.0f);
    // The argument is the sum so far, and the lifetime of the system asked is not part of the
    // result: 1 passed in, 2 for b and 3 for c, while the 5 of a is left out.
    EXPECT_FLOAT_EQ(1.0f + 2.0f + 3.0f, a->LongestSubEmitterLifetime(1.0f));
    EXPECT_FLOAT_EQ(3.0f + 5.0f + 0.0f, b->LongestSubEmitterLifetime(0.0f)); // c, then a (lifetime 5), then b is on the chain
}

TEST_F(ParticleFrameTest, TheProceduralModeMatchesTheSteppedSimulation)
{
    ParticleSystem* systems[2];
    for (int i = 0; i < 2; ++i)
    {
        ParticleSystem* s = MakeSystem("Seeded");
        s->GetMainSettings().randomSeed = 11;
        s->GetEmissionModule().rate.SetScalar(20.0f);
        s->GetInitialModule().startLifetime.SetScalar(4.0f);
        s->GetVelocityModule().enabled = true;
        s->GetVelocityModule().x.SetScalar(0.5f);
        s->GetVelocityModule().y.SetScalar(0.0f);
        s->GetVelocityModule().z.SetScalar(-1.0f);
        s->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        systems[i] = s;
    }
    // Stretched billboards are never procedural and change nothing else.
    systems[1]->GetRenderer()->SetRenderMode(kParticleRenderStretched);
    ASSERT_TRUE(systems[0]->IsProceduralCapable());
    // 3 s is shorter than the lifetime of 4 s, so no particle has died yet, and a rate of 20 gives
    // about 60 of them.
    for (ParticleSystem* s : systems)
        s->Simulate(3.0f, true);
    EXPECT_FALSE(systems[0]->GetState().proceduralEmissions.empty());
    EXPECT_TRUE(systems[1]->GetState().proceduralEmissions.empty());
    const ParticleSystemParticles& closed = systems[0]->GetParticles();
    const ParticleSystemParticles& stepped = systems[1]->GetParticles();
    ASSERT_EQ(stepped.GetParticleCount(), closed.GetParticleCount());
    ASSERT_GT(closed.GetParticleCount(), 50u);
    const size_t n = closed.GetParticleCount();
    // Seeds and colours must agree bit for bit and in the same order, since the loop below
    // compares particles by index.
    EXPECT_EQ(0, std::memcmp(stepped.randomSeed.data(), closed.randomSeed.data(), n * 4));
    EXPECT_EQ(0, std::memcmp(stepped.color.data(), closed.color.data(), n * 4));
    for (size_t i = 0; i < n; ++i)
    {
        // The closed form and the stepped one may differ by up to one fixed step of travel. The
        // speed adds both velocities, as the velocity module's share is stored apart in
        // animatedVelocity.
        const float speed = Magnitude(stepped.velocity[i] + stepped.animatedVelocity[i]);
        EXPECT_LE(Magnitude(stepped.position[i] - closed.position[i]), speed * 0.02f + 1e-3f) << i;
    }
}

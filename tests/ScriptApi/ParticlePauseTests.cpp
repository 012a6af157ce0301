// Particle systems driven by scripts through the real player loop on a
// clock the test drives: the game's pause pattern (time scale 0, the system
// simulated by hand each frame, then played again) and a stop made from
// LateUpdate while the frame's jobs run.
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
class ParticlePauseTest : public ScriptFramesTest
{
protected:
    ParticlePauseTest() { m_RecordRender = false; }
    void SetUp() override
    {
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Particle Pause Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        ScriptFramesTest::SetUp();
    }
    void TearDown() override
    {
        ScriptFramesTest::TearDown();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // A behaviour of that class beside a particle system emitting 64 a
    // second for 10 s lives.
    static ParticleSystem* AddDrivenSystem(const char* behaviour)
    {
        GameObject* go = nullptr;
        AddBehaviour(behaviour, &go);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, kClassParticleSystem));
        system->GetEmissionModule().rate.SetScalar(64.0f);
        system->GetInitialModule().startLifetime.SetScalar(10.0f);
        system->GetInitialModule().maxNumParticles = 10000;
        return system;
    }

    bool m_StartedQueue = false;
};
} // namespace

TEST_F(ParticlePauseTest, SimulatingByHandEachPausedFrameEmitsOneParticlePerStep)
{
    TimeManager& time = GetTimeManager();
    time.SetFixedDeltaTime(1.0f / 64.0f);
    time.SetTimeScale(0.0f);
    ParticleSystem* system = AddDrivenSystem("ParticlePauseDriver");
    ParticleSystem* delayed = AddDrivenSystem("ParticlePauseDriver");
    MakeConstantCurve(delayed->GetMainSettings().startDelay, 0.5f);
    for (int frame = 1; frame <= 600; ++frame)
    {
        Frame(1.0 / 60.0);
        ASSERT_EQ(size_t(frame), system->GetParticleCount()) << "frame " << frame;
        // Play sets the delay again every frame: a delayed system never emits.
        ASSERT_EQ(0u, delayed->GetParticleCount()) << "frame " << frame;
    }
    time.SetTimeScale(1.0f);
}

TEST_F(ParticlePauseTest, AStopFromLateUpdateFirstFinishesTheFramesJobs)
{
    ParticleSystem* system = AddDrivenSystem("ParticleStopInLateUpdate");
    system->Play(true);
    Frame(0.02);
    EXPECT_EQ("Stop True False", TakeCalls());
    EXPECT_FALSE(GetParticleSystemUpdateList()->jobsInFlight);
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_GT(system->GetParticleCount(), 0u);
}

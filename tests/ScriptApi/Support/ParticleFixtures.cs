using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The particle tests' view of a system from the engine's side
    // (ParticleTestCalls.cpp): what the managed API has no member for.
    public static class TestParticles
    {
        // Playing and emitting (Play sets both, Stop ends the emission).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPlaying(ParticleSystem system);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LoopTime(ParticleSystem system);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ParticleCount(ParticleSystem system);

        // Whether the frame's particle jobs or post-updates are pending.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool JobsInFlight();
    }

    // The game's pause pattern: with the time scale at 0 the system is moved
    // on by hand every frame, then played again.
    public class ParticlePauseDriver : MonoBehaviour
    {
        void Update()
        {
            ParticleSystem system = GetComponent<ParticleSystem>();
            system.Simulate(1f / 64f, false, false);
            system.Play();
        }
    }

    // Stops its system from LateUpdate, while the frame's jobs run, and notes
    // whether they were still pending before and after.
    public class ParticleStopInLateUpdate : MonoBehaviour
    {
        void LateUpdate()
        {
            bool before = TestParticles.JobsInFlight();
            GetComponent<ParticleSystem>().Stop(false);
            CallLog.Add("Stop " + before + " " + TestParticles.JobsInFlight());
        }
    }

    // Logs each particle collision message its object receives as
    // "receiver<-argument".
    public class ParticleCollisionListener : MonoBehaviour
    {
        void OnParticleCollision(GameObject other)
        {
            CallLog.Add(gameObject.name + "<-" + other.name);
        }
    }

    // Beside a particle system: destroys it from the collision message
    // (DestroyImmediate, which the dispatch refuses, in the second class).
    public class ParticleCollisionDestroyer : MonoBehaviour
    {
        protected virtual void DestroySystem(ParticleSystem system) { Destroy(system); }

        void OnParticleCollision(GameObject other)
        {
            ParticleSystem system = GetComponent<ParticleSystem>();
            DestroySystem(system);
            CallLog.Add("destroy " + (system == null ? "gone" : "kept"));
        }
    }

    public class ParticleCollisionImmediateDestroyer : ParticleCollisionDestroyer
    {
        protected override void DestroySystem(ParticleSystem system) { DestroyImmediate(system); }
    }
}

using System;

namespace TavixEngine
{
    // The particle emitter. The three native calls act on one system; Play,
    // Stop and Simulate walk the transform hierarchy below it as well. The
    // native calls answer false, so a walk visits every system it reaches:
    // a child object without a particle system ends the walk down that branch.
    public sealed partial class ParticleSystem : Component
    {
        // Called for each system of a walk; true stops the walk at that level.
        internal delegate bool SystemVisitor(ParticleSystem system);

        static SystemVisitor s_PlayVisitor;
        static SystemVisitor s_StopVisitor;

        // The time step and restart flag of one Simulate walk.
        sealed class SimulateVisitor
        {
            readonly float t;
            readonly bool restart;

            internal SimulateVisitor(float t, bool restart)
            {
                this.t = t;
                this.restart = restart;
            }

            internal bool Visit(ParticleSystem system)
            {
                return Internal_Simulate(system, t, restart);
            }
        }

        public void Simulate(float t, bool withChildren, bool restart)
        {
            ForEachSystem(withChildren, new SimulateVisitor(t, restart).Visit);
        }

        public void Play()
        {
            Play(true);
        }

        public void Play(bool withChildren)
        {
            if (s_PlayVisitor == null)
                s_PlayVisitor = Internal_Play;
            ForEachSystem(withChildren, s_PlayVisitor);
        }

        public void Stop()
        {
            Stop(true);
        }

        public void Stop(bool withChildren)
        {
            if (s_StopVisitor == null)
                s_StopVisitor = Internal_Stop;
            ForEachSystem(withChildren, s_StopVisitor);
        }

        internal bool ForEachSystem(bool recurse, SystemVisitor visitor)
        {
            bool result = visitor(this);
            if (recurse)
                result = result || ForEachChildSystem(transform, visitor);
            return result;
        }

        internal static bool ForEachChildSystem(Transform transform, SystemVisitor visitor)
        {
            foreach (Transform child in transform)
            {
                ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                if (system == null)
                    continue;
                if (visitor(system))
                    return true;
                ForEachChildSystem(child, visitor);
            }
            return false;
        }
    }
}

using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's frames and recorded natives (tests/Tween/TweenHost.h).
    public static class TweenHost
    {
        // Runs whole player-loop frames, the clock moving by seconds before each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Step(int frames, float seconds);

        // The recorded native calls since the last take, one line each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // A test's tweens start from an empty registry and no test builder.
        public static void Reset()
        {
            TweenComponent.registry.Clear();
            TweenComponent.buildTargetsForTests = null;
            TakeCalls();
        }

        // Launches a cleaned table onto the object, the test's builder filling
        // the values when the first pass begins.
        public static TweenComponent Launch(GameObject target, Action<TweenComponent> build, params object[] pairs)
        {
            TweenComponent.buildTargetsForTests = build;
            return TweenComponent.Launch(target, TweenComponent.CleanArgs(TweenComponent.MakeArgs(pairs)));
        }
    }
}

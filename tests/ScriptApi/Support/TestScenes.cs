using System;
using System.Runtime.CompilerServices;
using TavixEngine.SceneManagement;

namespace TavixEngine.Tests
{
    // The scene tests' engine side (tests/ScriptApi/SceneTestCalls.cpp): the
    // real scene natives over the real scene manager and build settings,
    // with a recording loader in place of the preload manager. Loads and
    // their releases are logged, one line each: "Load(path, level file,
    // mode, next frame)" and "Released(path)".
    public static class TestScenes
    {
        // No scenes, the build's scene list, the recording loader; the log
        // cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Begin(string[] buildScenes);

        // No scenes, no build settings, the loader put back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void End();

        // A new loaded scene of the name (not active).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CreateScene(string name, out Scene scene);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Activate(int handle);

        // The scene manager's scene at the index, in the order they were
        // made (handle 0 past the end).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SceneAt(int index, out Scene scene);

        // The log since the last take; clears it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLoads();

        // The delayed-call pass's release of operations whose holders were
        // finalised.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseFinalizedOperations();

        // Runs body with that build, then collects the holders it dropped,
        // releases their operations and takes everything down again.
        public static void Run(string[] buildScenes, Action body)
        {
            Begin(buildScenes);
            try
            {
                body();
            }
            finally
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
                ReleaseFinalizedOperations();
                End();
            }
        }
    }
}

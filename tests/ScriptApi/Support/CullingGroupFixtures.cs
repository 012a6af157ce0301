using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // Culling groups left to the collector (CullingGroupBindingTests.cpp).
    public static class CullingGroupDrops
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Drop(bool engineGroup, bool dispose)
        {
            CullingGroup group = new CullingGroup();
            if (engineGroup)
                PeripheryFixtures.AttachCullingGroup(group, false);
            if (dispose)
                group.Dispose();
        }

        // One group dropped undisposed, one disposed, one that never had an
        // engine group; then every finaliser has run.
        public static void DropAndCollect()
        {
            Drop(true, false);
            Drop(true, true);
            Drop(false, false);
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}

namespace TavixEngine.Tests
{
    // A group whose state changes are recorded as "<index><+|->" in CallLog
    // (CullingGroupEventTests.cpp registers a native group for it).
    public static class CullingGroupProbe
    {
        public static CullingGroup Make()
        {
            CullingGroup group = new CullingGroup();
            group.onStateChanged = sphere =>
                CallLog.Add(sphere.index + (sphere.isVisible ? "+" : "-") + sphere.currentDistance);
            return group;
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // An engine culling group: reports visibility and distance-band changes of
    // a set of bounding spheres to onStateChanged. The script owns its life:
    // Dispose (main thread) releases the engine's group; a group collected
    // without it reports the missing disposal from the finaliser.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class CullingGroup : IDisposable
    {
        public delegate void StateChanged(CullingGroupEvent sphere);

        // The engine's group, zero once disposed.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649
        StateChanged m_OnStateChanged;

        public StateChanged onStateChanged
        {
            get { return m_OnStateChanged; }
            set { m_OnStateChanged = value; }
        }

        ~CullingGroup()
        {
            if (m_Ptr != IntPtr.Zero)
                FinalizerFailure();
        }

        // Called by the engine by name once per frame with its array of
        // event records. The callback is read again for every record: one
        // that clears it makes the next delivery of the batch raise
        // NullReferenceException.
        static unsafe void SendEvents(CullingGroup cullingGroup, IntPtr eventsPointer, int count)
        {
            CullingGroupEvent* events = (CullingGroupEvent*)eventsPointer.ToPointer();
            if (cullingGroup.m_OnStateChanged == null || count <= 0)
                return;
            for (int i = 0; i < count; ++i)
            {
                StateChanged callback = cullingGroup.m_OnStateChanged;
                if (callback == null)
                    throw new NullReferenceException();
                callback(events[i]);
            }
        }
    }
}

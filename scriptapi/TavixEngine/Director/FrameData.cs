using System.Runtime.InteropServices;

namespace TavixEngine.Experimental.Director
{
    // What the director tells a playable's frame callbacks: its player's
    // clock. Native code fills it in this layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct FrameData
    {
        internal ulong m_UpdateId;
        internal double m_Time;
        internal double m_LastTime;
        internal float m_TimeScale;

        // Counts the clock's advances since the tree was bound (low 32 bits).
        public ulong updateId { get { return m_UpdateId; } }
        public double time { get { return m_Time; } }
        public double lastTime { get { return m_LastTime; } }
        public float timeScale { get { return m_TimeScale; } }
    }
}

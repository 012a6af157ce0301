using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Suspends a coroutine for a time (the first field: seconds).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}

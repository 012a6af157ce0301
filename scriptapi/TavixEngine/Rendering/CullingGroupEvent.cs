using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One change a culling group reports (8 bytes): the sphere's index and its
    // state before and now, each state byte holding the visible flag (bit 7)
    // and the distance band (bits 0 to 6).
    [StructLayout(LayoutKind.Sequential, Size = 8)]
    public struct CullingGroupEvent
    {
        const byte kVisibleFlag = 0x80;
        const byte kDistanceMask = 0x7F;

        int m_Index;
        byte m_PrevState;
        byte m_ThisState;

        public int index
        {
            get { return m_Index; }
        }

        public bool isVisible
        {
            get { return (m_ThisState & kVisibleFlag) != 0; }
        }

        public bool wasVisible
        {
            get { return (m_PrevState & kVisibleFlag) != 0; }
        }

        public bool hasBecomeVisible
        {
            get { return isVisible && !wasVisible; }
        }

        public bool hasBecomeInvisible
        {
            get { return !isVisible && wasVisible; }
        }

        public int currentDistance
        {
            get { return m_ThisState & kDistanceMask; }
        }

        public int previousDistance
        {
            get { return m_PrevState & kDistanceMask; }
        }
    }
}

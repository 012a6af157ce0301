using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The clip an animator plays and its weight (native code fills the fields).
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorClipInfo
    {
#pragma warning disable 649
        int m_ClipInstanceID;
        float m_Weight;
#pragma warning restore 649

        public float weight { get { return m_Weight; } }
        internal int clipInstanceID { get { return m_ClipInstanceID; } }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        public Vector3 m_Center;
        public Vector3 m_Extents;
    }
}

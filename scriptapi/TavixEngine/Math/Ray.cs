using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        public Vector3 m_Origin;
        public Vector3 m_Direction;
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector3
    {
        public float x;
        public float y;
        public float z;
    }
}

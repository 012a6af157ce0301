using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;
    }
}

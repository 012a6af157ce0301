using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One key of an animation curve.
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        public float time;
        public float value;
        public float inTangent;
        public float outTangent;
    }
}

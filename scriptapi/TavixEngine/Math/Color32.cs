using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A colour of four bytes (4 bytes, the layout native code shares; stored
    // as one 32-bit "rgba" value with r in the lowest byte).
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Clamped to [0, 1], scaled by 255 and truncated: only 1 gives 255; NaN gives 0.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static byte ToByte(float value)
        {
            float scaled = Mathf.Clamp01(value) * 255f;
            return scaled >= 0f ? (byte)scaled : (byte)0;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        // Divided by 255, so 255 gives exactly 1.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }

        public override string ToString()
        {
            return StringFormatter.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
        }
    }
}

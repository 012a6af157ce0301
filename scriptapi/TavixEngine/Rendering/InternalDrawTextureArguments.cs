using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One screen-space texture draw of the GUI, handed to native code by
    // address (72 bytes): where on screen, which part of the texture, border
    // widths in pixels, the tint and the material. Four bytes of padding
    // after the colour keep the material reference aligned.
    [StructLayout(LayoutKind.Sequential)]
    public struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;  // normalised texture coordinates
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }
}

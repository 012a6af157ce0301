using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What GUIStyle.Draw hands the native style, field for field (40 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }
}

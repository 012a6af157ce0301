using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A laid-out character: the caret before it (y at the top of its line)
    // and how far it moved the cursor (12 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }
}

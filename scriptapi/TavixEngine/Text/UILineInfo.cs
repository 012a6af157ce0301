using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A laid-out line: its first character, its height and its top (12 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
        public float topY;
    }
}

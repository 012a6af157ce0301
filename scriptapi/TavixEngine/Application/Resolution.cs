using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        public int m_Width;
        public int m_Height;
        public int m_RefreshRate;
    }
}

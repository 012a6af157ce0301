using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SceneManagement
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Scene
    {
        public int m_Handle;
    }
}

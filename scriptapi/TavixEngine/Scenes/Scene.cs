using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SceneManagement
{
    // A loaded (or loading) scene as scripts see it: the scene manager's
    // handle, one signed 32-bit word, which is all that crosses to native
    // code. Two values with the same handle are the same scene.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Scene
    {
        int m_Handle;

        public int handle
        {
            get { return m_Handle; }
        }

        // Null when no scene has the handle.
        public string name
        {
            get { return GetNameInternal(m_Handle); }
        }

        // The scene's index in the build list; -1 when it has none or no
        // scene has the handle.
        public int buildIndex
        {
            get { return GetBuildIndexInternal(m_Handle); }
        }

        public override int GetHashCode()
        {
            return m_Handle;
        }

        public override bool Equals(object other)
        {
            if (!(other is Scene))
                return false;
            return m_Handle == ((Scene)other).m_Handle;
        }

        public static bool operator==(Scene lhs, Scene rhs)
        {
            return lhs.m_Handle == rhs.m_Handle;
        }

        public static bool operator!=(Scene lhs, Scene rhs)
        {
            return lhs.m_Handle != rhs.m_Handle;
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What an animator reports of the state it plays (native code fills the
    // fields in this order).
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
#pragma warning disable 649
        int m_Name;        // the state's own name hash
        int m_Path;        // its path hash
        int m_FullPath;
        float m_NormalizedTime;
        float m_Length;
        float m_Speed;
        float m_SpeedMultiplier;
        int m_Tag;
        int m_Loop;
#pragma warning restore 649

        public int fullPathHash { get { return m_FullPath; } }
        [Obsolete("Use AnimatorStateInfo.fullPathHash instead.")]
        public int nameHash { get { return m_Path; } }
        public int stateNameHash { get { return m_Name; } }
        public float normalizedStateTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public float speed { get { return m_Speed; } }
        public float speedFactor { get { return m_SpeedMultiplier; } }
        public int tagNameHash { get { return m_Tag; } }
        public bool loop { get { return m_Loop != 0; } }

        // The name's hash against the full path, the short name, then the path.
        public bool MatchesName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_FullPath || hash == m_Name || hash == m_Path;
        }

        public bool MatchesTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }
    }
}

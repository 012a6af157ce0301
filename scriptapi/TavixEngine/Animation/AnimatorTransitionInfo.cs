using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What an animator reports of the transition it plays (native code fills
    // the fields in this order).
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
#pragma warning disable 649
        int m_FullPath;
        int m_UserName;
        int m_Name;
        float m_NormalizedTime;
        bool m_AnyState;
        int m_TransitionType;
#pragma warning restore 649

        const int kTransitionEntry = 2;
        const int kTransitionExit = 4;

        public int fullPathHash { get { return m_FullPath; } }
        public int nameHash { get { return m_Name; } }
        public int customNameHash { get { return m_UserName; } }
        public float normalizedStateTime { get { return m_NormalizedTime; } }
        public bool fromAnyState { get { return m_AnyState; } }
        public bool entry { get { return (m_TransitionType & kTransitionEntry) != 0; } }
        public bool exit { get { return (m_TransitionType & kTransitionExit) != 0; } }

        // The name's hash against the transition's name, else its full path.
        public bool MatchesName(string name)
        {
            return Animator.StringToHash(name) == m_Name || Animator.StringToHash(name) == m_FullPath;
        }

        public bool MatchesCustomName(string name)
        {
            return Animator.StringToHash(name) == m_UserName;
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout the animator fills; its members come with its
    // own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
#pragma warning disable 169
        int m_Name;
        int m_Path;
        int m_FullPath;
        float m_NormalizedTime;
        float m_Length;
        float m_Speed;
        float m_SpeedMultiplier;
        int m_Tag;
        int m_Loop;
#pragma warning restore 169
    }
}

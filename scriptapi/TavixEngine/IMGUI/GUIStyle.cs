using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell of a native-handle class: the first field holds the native record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyle
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        static GUIStyle s_None;

        // The shared empty style: what a control without a style of its own uses.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell of a native-handle class: the first field holds the native record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // The event the running GUI pass handles.
        internal static Event s_Current;

        public static Event current
        {
            get { return s_Current; }
        }
    }
}

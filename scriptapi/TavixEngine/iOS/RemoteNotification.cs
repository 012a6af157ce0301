using System;
using System.Runtime.InteropServices;

namespace TavixEngine.iOS
{
    // A received remote notification: native code makes these objects by
    // class name and sets the record's address; its properties read it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class RemoteNotification
    {
        // The native record's address; zero after Destroy.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public RemoteNotification()
        {
        }

        ~RemoteNotification()
        {
            Destroy();
        }
    }
}

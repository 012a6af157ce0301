using System;
using System.Runtime.InteropServices;

namespace TavixEngine.iOS
{
    // A local notification over the shell's record (its natives: the
    // properties, InitWrapper, GetFireDate, SetFireDate, Destroy).
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class LocalNotification
    {
        // The native record's address; zero after Destroy.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // Ticks of the platform's reference date, 2001-01-01 00:00:00 UTC:
        // fire dates are kept as seconds since it.
        static long m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        // Read back as the instant in universal time, with no kind; the
        // seconds become ticks truncated toward zero.
        public DateTime fireDate
        {
            get { return new DateTime((long)(GetFireDate() * 10000000.0) + m_NSReferenceDateTicks); }
            set { SetFireDate((double)(value.ToUniversalTime().Ticks - m_NSReferenceDateTicks) / 10000000.0); }
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A running load (a scene, an asset, a bundle) that scripts poll or a
    // coroutine waits on. The first field holds the engine's load operation,
    // one reference of which this object owns until it is finalised.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AsyncOperation : YieldInstruction
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public AsyncOperation()
        {
        }

        // The base finaliser runs after the release even when it throws; the
        // exception is raised again after it (the compiler's finally).
        ~AsyncOperation()
        {
            InternalDestroy();
        }
    }
}

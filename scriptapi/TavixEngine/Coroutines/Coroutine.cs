using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A running (or finished) coroutine as scripts hold it; the first field
    // holds the native record, freed once this handle is finalised.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Coroutine : YieldInstruction
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        private Coroutine() {}

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The base of what a coroutine can wait on.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The keyboard options the constructor hands to native code (each bool as 0 or 1).
    [StructLayout(LayoutKind.Sequential)]
    public struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }
}

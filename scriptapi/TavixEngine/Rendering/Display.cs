using System;

namespace TavixEngine
{
    // Shell: the display-list changes native code reports by name.
    public sealed class Display
    {
        static void RecreateDisplayList(IntPtr[] nativeDisplays) {}
        static void FireDisplaysUpdated() {}
    }
}

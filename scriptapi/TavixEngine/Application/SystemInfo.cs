using System;

namespace TavixEngine
{
    // What the platform tells about the device; bound to the platform layer.
    public static partial class SystemInfo
    {
    }
}

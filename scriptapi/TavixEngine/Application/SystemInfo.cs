using System;

namespace TavixEngine
{
    // Shell: its members come with its own code.
    public static partial class SystemInfo
    {
    }
}

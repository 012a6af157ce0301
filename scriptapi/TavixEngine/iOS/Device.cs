using System;

namespace TavixEngine.iOS
{
    // Shell: its members come with its own code.
    public static partial class Device
    {
    }
}

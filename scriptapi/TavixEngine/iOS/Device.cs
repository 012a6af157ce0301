using System;

namespace TavixEngine.iOS
{
    // The device the game runs on (native: generation, the iOS layer's
    // device-table number).
    public static partial class Device
    {
    }
}

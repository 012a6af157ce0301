using System;

namespace TavixEngine.Sprites
{
    // Shell: its members come with its own code.
    public static partial class DataUtility
    {
    }
}

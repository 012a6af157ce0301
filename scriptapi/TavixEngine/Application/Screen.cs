using System;

namespace TavixEngine
{
    // The screen's size in pixels, its dots per inch and the display modes it
    // offers; every member is bound to the screen manager.
    public static partial class Screen
    {
    }
}

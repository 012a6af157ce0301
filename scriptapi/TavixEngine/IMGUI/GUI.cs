using System;

namespace TavixEngine
{
    // Shell: its members come with its own code.
    public static partial class GUI
    {
        // The body of a GUI window, given the window's ID.
        public delegate void WindowFunction(int id);
    }
}

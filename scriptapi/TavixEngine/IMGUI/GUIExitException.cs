using System;

namespace TavixEngine
{
    // Thrown out of OnGUI (itself or as the inner exception) to leave the GUI
    // pass in order: the pass ends quietly instead of logging it.
    public sealed class GUIExitException : Exception
    {
    }
}

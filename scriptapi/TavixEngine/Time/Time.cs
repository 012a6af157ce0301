using System;

namespace TavixEngine
{
    // The frame clock: every member is bound to the time manager's values
    // (single-precision seconds; frameCount counts frames). Setting timeScale
    // to 0 pauses game time while the unscaled values keep running.
    public static partial class Time
    {
    }
}

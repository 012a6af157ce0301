using System;

namespace TavixEngine
{
    // Debug lines in the scene view. The player has no scene view, so its
    // natives draw nothing there; scripts may call them all the same.
    public static partial class Gizmos
    {
        // The colour of the lines drawn after it is set.
        public static Color color
        {
            set { INTERNAL_set_color(ref value); }
        }

        // A line between two world points.
        public static void DrawLine(Vector3 from, Vector3 to)
        {
            INTERNAL_CALL_DrawLine(ref from, ref to);
        }

        public static void DrawWireSphere(Vector3 center, float radius)
        {
            INTERNAL_CALL_DrawWireSphere(ref center, radius);
        }
    }
}

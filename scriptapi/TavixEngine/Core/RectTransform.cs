using System;

namespace TavixEngine
{
    // Shell: a rectangle in a UI hierarchy.
    public sealed partial class RectTransform : Transform
    {
        public delegate void ReapplyDrivenProperties(RectTransform driven);

        // Told when the engine asks layout code to drive the transform again
        // (the transform awakened or deactivated).
        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        static void SendReapplyDrivenProperties(RectTransform driven)
        {
            ReapplyDrivenProperties handlers = reapplyDrivenProperties;
            if (handlers != null)
                handlers(driven);
        }
    }
}

using System;

namespace TavixEngine
{
    // Shell: a rectangle in a UI hierarchy.
    public sealed class RectTransform : Transform
    {
        static void SendReapplyDrivenProperties(RectTransform driven) {}
    }
}

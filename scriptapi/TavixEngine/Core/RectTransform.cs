using System;

namespace TavixEngine
{
    // Shell: a rectangle in a UI hierarchy.
    public sealed partial class RectTransform : Transform
    {
        static void SendReapplyDrivenProperties(RectTransform driven) {}
    }
}

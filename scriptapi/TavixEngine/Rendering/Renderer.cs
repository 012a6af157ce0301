using System;

namespace TavixEngine
{
    // The component every drawable derives from: its enabled flag, materials
    // and sorting are all natives.
    public partial class Renderer : Component
    {
    }
}

using System;

namespace TavixEngine
{
    // Position, rotation and scale in a hierarchy.
    public partial class Transform : Component
    {
    }
}

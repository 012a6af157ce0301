using System;

namespace TavixEngine
{
    // Position, rotation and scale in a hierarchy.
    public class Transform : Component
    {
    }
}

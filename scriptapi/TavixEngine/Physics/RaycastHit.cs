using System;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    public struct RaycastHit
    {
    }
}

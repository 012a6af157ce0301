using System;

namespace TavixEngine
{
    // Shell: the camera events native code calls by name.
    public sealed partial class Camera : Behaviour
    {
        static void FireOnPreCull(Camera camera) {}
        static void FireOnPreRender(Camera camera) {}
        static void FireOnPostRender(Camera camera) {}
    }
}

using System;

namespace TavixEngine
{
    // On OnRenderImage: the filter runs after the camera's opaque geometry,
    // before the transparent objects are drawn.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }
}

using System;

namespace TavixEngine
{
    // On OnRenderImage: the filter turns a high-dynamic-range image into a
    // low-range one, so the filters after it get low-range textures.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}

using System;

namespace TavixEngine
{
    // A texture cameras render into. Its size is its own native record's.
    public sealed partial class RenderTexture : Texture
    {
        public override int width
        {
            get { return Internal_GetWidth(this); }
        }

        public override int height
        {
            get { return Internal_GetHeight(this); }
        }
    }
}

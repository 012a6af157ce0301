using System;

namespace TavixEngine
{
    // An image the engine draws with. Sizes are native.
    public partial class Texture : Object
    {
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }
    }
}

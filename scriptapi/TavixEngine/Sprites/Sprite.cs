using System;

namespace TavixEngine
{
    // A rectangle of a texture drawn as a 2D image. Rectangles are in pixels
    // of the sprite's texture.
    public sealed partial class Sprite : Object
    {
        public Rect rect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_rect(out value);
                return value;
            }
        }

        // Where the sprite lies in its (packed) texture; native code raises
        // for a sprite that is not packed as a rectangle.
        public Rect textureRect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_textureRect(out value);
                return value;
            }
        }

        // The nine-slice border: left, bottom, right, top.
        public Vector4 border
        {
            get
            {
                Vector4 value = new Vector4();
                INTERNAL_get_border(out value);
                return value;
            }
        }
    }
}

using System;

namespace TavixEngine
{
    // Draws a sprite, tinted by its colour.
    public sealed partial class SpriteRenderer : Renderer
    {
        // Null clears the sprite.
        public Sprite sprite
        {
            set { SetSprite_INTERNAL(value); }
        }

        public Color color
        {
            get
            {
                Color value = new Color();
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }
    }
}

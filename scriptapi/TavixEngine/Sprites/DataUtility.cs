using System;

namespace TavixEngine.Sprites
{
    // What drawing a sliced sprite needs of it: texture coordinates of its
    // inner and outer rectangles, its padding and its smallest size.
    public static partial class DataUtility
    {
        public static Vector4 GetInnerUV(Sprite sprite)
        {
            Vector4 value = new Vector4();
            INTERNAL_CALL_GetInnerUV(sprite, out value);
            return value;
        }

        public static Vector4 GetOuterUV(Sprite sprite)
        {
            Vector4 value = new Vector4();
            INTERNAL_CALL_GetOuterUV(sprite, out value);
            return value;
        }

        public static Vector4 GetPadding(Sprite sprite)
        {
            Vector4 value = new Vector4();
            INTERNAL_CALL_GetPadding(sprite, out value);
            return value;
        }

        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 value = new Vector2();
            Internal_GetMinSize(sprite, out value);
            return value;
        }
    }
}

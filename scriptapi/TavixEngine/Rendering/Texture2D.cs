using System;

namespace TavixEngine
{
    // A 2D texture whose pixels scripts may read and write (when kept
    // readable). Natives raise on invalid sizes or unreadable pixels.
    public sealed partial class Texture2D : Texture
    {
        // 32-bit RGBA with alpha first, the format a script-made texture gets
        // unless it names one.
        const TextureFormat kDefaultFormat = (TextureFormat)5;

        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, kDefaultFormat, true, false, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap, false, IntPtr.Zero);
        }

        public Color GetPixelBilinear(float u, float v)
        {
            Color value = default(Color);
            INTERNAL_CALL_GetPixelBilinear(this, u, v, out value);
            return value;
        }

        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        // The whole mip level: each side halved per level, at least 1.
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> miplevel;
            if (w < 1)
                w = 1;
            int h = height >> miplevel;
            if (h < 1)
                h = 1;
            SetPixels(0, 0, w, h, colors, miplevel);
        }

        public bool LoadImage(byte[] data)
        {
            return LoadImage(data, false);
        }

        // Uploads the changed pixels with fresh mip levels, keeping them readable.
        public void Apply()
        {
            Apply(true, false);
        }
    }
}

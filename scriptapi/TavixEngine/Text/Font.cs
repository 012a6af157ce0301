using System;

namespace TavixEngine
{
    // A font asset. Its queries are native; the engine calls
    // InvokeTextureRebuilt_Internal after it rebuilt a font's glyph texture,
    // so text built from the old texture can regenerate.
    public sealed partial class Font : Object
    {
        public delegate void TextureRebuildCallback();

        // Shared by every font; runs before the font's own callback.
        public static event Action<Font> fontTextureRebuilt;

#pragma warning disable 649
        TextureRebuildCallback m_TextureRebuildCallback;
#pragma warning restore 649

        // A null font still reaches the shared handlers; reading its own
        // callback then raises NullReferenceException.
        static void InvokeTextureRebuilt_Internal(Font font)
        {
            Action<Font> handlers = fontTextureRebuilt;
            if (handlers != null)
                handlers(font);
            if (font.m_TextureRebuildCallback != null)
                font.m_TextureRebuildCallback();
        }
    }
}

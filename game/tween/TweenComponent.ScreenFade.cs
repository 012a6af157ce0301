using TavixEngine;

// The screen fade overlay: at most one full-screen GUI texture, drawn in
// front of everything by its depth and invisible until a screen fade tween
// raises its alpha. A destroyed overlay counts as absent (the object truth
// test), so a later add makes a new one.
public partial class TweenComponent
{
    // 32-bit RGBA with alpha first.
    const TextureFormat kScreenTextureFormat = (TextureFormat)5;

    // A texture of the screen's size filled with one colour.
    public static Texture2D MakeScreenTexture(Color color)
    {
        int width = Screen.width;
        int height = Screen.height;
        var texture = new Texture2D(width, height, kScreenTextureFormat, false);
        var pixels = new Color[width * height];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }

    // The overlay at the viewport's centre, mid grey and transparent; null
    // when one exists already (it keeps its texture).
    public static GameObject ScreenFadeAdd(Texture texture, int depth)
    {
        if (screenFadeObject)
            return null;
        screenFadeObject = new GameObject(TweenTexts.screenFadeName);
        screenFadeObject.transform.position = new Vector3(0.5f, 0.5f, depth);
        GUITexture overlay = screenFadeObject.AddComponent<GUITexture>();
        overlay.texture = texture;
        overlay.color = new Color(0.5f, 0.5f, 0.5f, 0f);
        return screenFadeObject;
    }

    public static GameObject ScreenFadeAdd(Texture texture)
    {
        return ScreenFadeAdd(texture, TweenDefaults.fadeDepth);
    }

    // A black overlay. The texture is made only when the overlay is, so a
    // refused add leaves no texture behind.
    public static GameObject ScreenFadeAdd()
    {
        if (screenFadeObject)
            return null;
        return ScreenFadeAdd(MakeScreenTexture(Color.black), TweenDefaults.fadeDepth);
    }

    public static void ScreenFadeDepth(int depth)
    {
        if (!screenFadeObject)
            return;
        Transform overlay = screenFadeObject.transform;
        Vector3 position = overlay.position;
        overlay.position = new Vector3(position.x, position.y, depth);
    }

    public static void ScreenFadeSwap(Texture texture)
    {
        if (screenFadeObject)
            screenFadeObject.GetComponent<GUITexture>().texture = texture;
    }

    public static void ScreenFadeDestroy()
    {
        if (screenFadeObject)
            Destroy(screenFadeObject);
    }
}

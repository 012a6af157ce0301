using TavixEngine;
using TavixEngine.UI;

namespace TavixFuzz
{
    // The scene of fuzz_ui_components: a canvas holding an image that
    // carries a mask, an image under the mask and a raw image beside it.
    // The target reads each component's fields from its input, then asks
    // for one update pass here.
    public static class UIComponentsFuzzScene
    {
        static GameObject s_Root;
        static Canvas s_Canvas;
        static Image s_Image;
        static Image s_Inner;
        static RawImage s_Raw;
        static Mask s_Mask;

        static RectTransform Child(string name, Transform parent)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            return rt;
        }

        public static void Build()
        {
            s_Root = new GameObject("Canvas");
            s_Root.AddComponent<RectTransform>();
            s_Canvas = s_Root.AddComponent<Canvas>();
            RectTransform image = Child("Image", s_Root.transform);
            s_Image = image.gameObject.AddComponent<Image>();
            s_Mask = image.gameObject.AddComponent<Mask>();
            s_Inner = Child("Inner", image).gameObject.AddComponent<Image>();
            s_Raw = Child("Raw Image", s_Root.transform).gameObject.AddComponent<RawImage>();
        }

        // 0 the image, 1 the raw image, 2 the mask, 3 the inner image.
        public static Object Component(int index)
        {
            switch (index)
            {
            case 0: return s_Image;
            case 1: return s_Raw;
            case 2: return s_Mask;
            default: return s_Inner;
            }
        }

        public static CanvasRenderer Renderer(int index)
        {
            switch (index)
            {
            case 0: return s_Image.canvasRenderer;
            case 1: return s_Raw.canvasRenderer;
            default: return s_Inner.canvasRenderer;
            }
        }

        // The fuzzed sprite on both images (as the override of the inner
        // one), the sizes, then the pass: layout, clipping and rebuilds of
        // every graphic, and the image's hit test at a point.
        public static bool Update(Sprite sprite, float width, float height, float referencePixelsPerUnit, float x,
                                  float y, float threshold)
        {
            s_Canvas.referencePixelsPerUnit = referencePixelsPerUnit;
            s_Image.sprite = sprite;
            s_Inner.overrideSprite = sprite;
            s_Image.rectTransform.sizeDelta = new Vector2(width, height);
            s_Inner.rectTransform.sizeDelta = new Vector2(height, width);
            s_Raw.rectTransform.sizeDelta = new Vector2(width, height);
            // The read fields bypassed the setters.
            s_Image.SetAllDirty();
            s_Inner.SetAllDirty();
            s_Raw.SetAllDirty();
            s_Mask.enabled = false;
            s_Mask.enabled = true;
            Canvas.ForceUpdateCanvases();
            s_Image.eventAlphaThreshold = threshold;
            s_Inner.eventAlphaThreshold = threshold;
            bool hit = s_Image.IsRaycastLocationValid(new Vector2(x, y), null);
            hit |= s_Inner.IsRaycastLocationValid(new Vector2(y, x), null);
            s_Raw.SetNativeSize();
            s_Image.SetNativeSize();
            return hit;
        }

        // The seeds' settings: every image type, fill method and a few
        // origins, amounts and UV rectangles, by variant.
        public static void Configure(int variant)
        {
            Image.Type[] types = { Image.Type.Simple, Image.Type.Sliced, Image.Type.Tiled, Image.Type.Filled };
            s_Image.type = types[variant % 4];
            s_Inner.type = types[(variant / 4) % 4];
            s_Image.fillMethod = (Image.FillMethod)(variant % 5);
            s_Inner.fillMethod = (Image.FillMethod)((variant + 2) % 5);
            s_Image.fillOrigin = variant % 4;
            s_Inner.fillOrigin = (variant / 2) % 4;
            s_Image.fillAmount = 0.125f * (variant % 9);
            s_Inner.fillAmount = 1f - 0.1f * (variant % 10);
            s_Image.fillClockwise = variant % 2 == 0;
            s_Image.fillCenter = variant % 3 != 0;
            s_Image.preserveAspect = variant % 5 == 1;
            s_Raw.uvRect = new Rect(0.25f * (variant % 3), 0f, 1f - 0.5f * (variant % 4), 1f + variant);
            s_Mask.showMaskGraphic = variant % 2 == 1;
        }

        public static void Clear()
        {
            Object.DestroyImmediate(s_Root);
            s_Root = null;
        }
    }
}

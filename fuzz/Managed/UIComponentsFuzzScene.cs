using TavixEngine;
using TavixEngine.UI;

namespace TavixFuzz
{
    // The scene of fuzz_ui_components: a canvas holding an image that
    // carries a mask, an image under the mask and a raw image beside it,
    // and a text with a shadow, an outline and uv1 positions inside two
    // nested rect masks, and the controls: a button over an image, a toggle
    // with a check mark and its toggle group, under an event system; a
    // fitted row laid out by a horizontal group, holding an element with
    // fixed sizes and a ratio fitter, a grid of three cells and a plain cell;
    // the canvas's scaler. The
    // target reads each component's fields from its input, asks for one
    // update pass here, then delivers synthetic events to the controls.
    public static class UIComponentsFuzzScene
    {
        static GameObject s_Root;
        static Canvas s_Canvas;
        static Image s_Image;
        static Image s_Inner;
        static RawImage s_Raw;
        static Mask s_Mask;
        static Text s_Text;
        static Shadow s_Shadow;
        static Outline s_Outline;
        static RectMask2D s_OuterClip;
        static RectMask2D s_InnerClip;
        static EventSystem s_System;
        static Button s_Button;
        static Toggle s_Toggle;
        static ToggleGroup s_Group;
        static PointerEventData s_Pointer;
        static AxisEventData s_Move;
        static LayoutElement s_Element;
        static HorizontalLayoutGroup s_Row;
        static GridLayoutGroup s_Grid;
        static ContentSizeFitter s_Fitter;
        static AspectRatioFitter s_Aspect;
        static CanvasScaler s_Scaler;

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
            RectTransform outer = Child("Outer Clip", s_Root.transform);
            s_OuterClip = outer.gameObject.AddComponent<RectMask2D>();
            RectTransform inner = Child("Inner Clip", outer);
            s_InnerClip = inner.gameObject.AddComponent<RectMask2D>();
            GameObject text = Child("Text", inner).gameObject;
            s_Text = text.AddComponent<Text>();
            s_Shadow = text.AddComponent<Shadow>();
            s_Outline = text.AddComponent<Outline>();
            text.AddComponent<PositionAsUV1>();

            s_System = s_Root.AddComponent<EventSystem>();
            EventSystem.currentSystem = s_System;
            RectTransform button = Child("Button", s_Root.transform);
            button.gameObject.AddComponent<Image>();
            s_Button = button.gameObject.AddComponent<Button>();
            s_Group = Child("Group", s_Root.transform).gameObject.AddComponent<ToggleGroup>();
            RectTransform toggle = Child("Toggle", s_Root.transform);
            s_Toggle = toggle.gameObject.AddComponent<Toggle>();
            s_Toggle.checkmark = Child("Checkmark", toggle).gameObject.AddComponent<Image>();
            s_Toggle.group = s_Group;
            s_Pointer = new PointerEventData(s_System);
            s_Move = new AxisEventData(s_System);

            s_Scaler = s_Root.AddComponent<CanvasScaler>();
            RectTransform row = Child("Row", s_Root.transform);
            s_Row = row.gameObject.AddComponent<HorizontalLayoutGroup>();
            s_Fitter = row.gameObject.AddComponent<ContentSizeFitter>();
            RectTransform element = Child("Element", row);
            s_Element = element.gameObject.AddComponent<LayoutElement>();
            s_Aspect = element.gameObject.AddComponent<AspectRatioFitter>();
            RectTransform grid = Child("Grid", row);
            s_Grid = grid.gameObject.AddComponent<GridLayoutGroup>();
            for (int i = 0; i < 3; ++i)
                Child("Cell", grid);
            Child("Plain", row);
        }

        // 0 the image, 1 the raw image, 2 the mask, 3 the inner image, 4 the
        // text, 5 the shadow, 6 the outline, 7 the button, 8 the toggle, 9 the
        // toggle group, 10 the layout element, 11 the row's group, 12 the
        // grid, 13 the row's fitter, 14 the ratio fitter, 15 the scaler.
        public static Object Component(int index)
        {
            switch (index)
            {
            case 0: return s_Image;
            case 1: return s_Raw;
            case 2: return s_Mask;
            case 3: return s_Inner;
            case 4: return s_Text;
            case 5: return s_Shadow;
            case 7: return s_Button;
            case 8: return s_Toggle;
            case 9: return s_Group;
            case 10: return s_Element;
            case 11: return s_Row;
            case 12: return s_Grid;
            case 13: return s_Fitter;
            case 14: return s_Aspect;
            case 15: return s_Scaler;
            default: return s_Outline;
            }
        }

        // One synthetic event from a byte: bit 7 picks the toggle over the
        // button, bits 0-3 the event, bits 4-6 the pointer button (and
        // whether the press was on the control) or the move direction.
        public static void Event(int code)
        {
            Selectable target = (code & 0x80) != 0 ? (Selectable)s_Toggle : s_Button;
            int detail = (code >> 4) & 7;
            s_Pointer.button = (PointerButton)(detail % 4);
            s_Pointer.pressTarget = detail >= 4 ? target.gameObject : null;
            s_Move.moveDirection = (NavDirection)(detail % 5);
            switch (code & 15)
            {
            case 0: target.OnPointerEnter(s_Pointer); break;
            case 1: target.OnPointerExit(s_Pointer); break;
            case 2: target.OnPointerDown(s_Pointer); break;
            case 3: target.OnPointerUp(s_Pointer); break;
            case 4: ((IPointerClickReceiver)target).OnPointerClick(s_Pointer); break;
            case 5: ((ISubmitReceiver)target).OnSubmit(s_Move); break;
            case 6: target.OnMove(s_Move); break;
            case 7: target.Select(); break;
            case 8: s_System.SetSelection(null); break;
            case 9: target.interactable = !target.interactable; break;
            case 10: target.enabled = !target.enabled; break;
            case 11: target.animationTriggers = null; break;
            case 12: s_Toggle.group = detail % 2 == 0 ? null : s_Group; break;
            case 13: s_Group.TurnAllOff(); break;
            case 14: s_Toggle.isOn = !s_Toggle.isOn; break;
            default: target.OnDeselect(s_Move); break;
            }
        }

        public static CanvasRenderer Renderer(int index)
        {
            switch (index)
            {
            case 0: return s_Image.canvasRenderer;
            case 1: return s_Raw.canvasRenderer;
            case 2: return s_Inner.canvasRenderer;
            default: return s_Text.canvasRenderer;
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
            // Controls take their read settings in as a loaded one does: at
            // enable (the toggle joins the group its field names).
            s_Button.enabled = false;
            s_Button.enabled = true;
            s_Toggle.enabled = false;
            s_Toggle.enabled = true;
            // So do the layout components (the fitters and the scaler act on
            // it at once).
            foreach (Behaviour layout in new Behaviour[] { s_Element, s_Row, s_Grid, s_Fitter, s_Aspect, s_Scaler })
            {
                layout.enabled = false;
                layout.enabled = true;
            }
            Canvas.ForceUpdateCanvases();
            LayoutRebuilder.ForceRebuildLayoutImmediate(s_Row.transform as RectTransform);
            s_Image.eventAlphaThreshold = threshold;
            s_Inner.eventAlphaThreshold = threshold;
            bool hit = s_Image.IsRaycastLocationValid(new Vector2(x, y), null);
            hit |= s_Inner.IsRaycastLocationValid(new Vector2(y, x), null);
            s_Raw.SetNativeSize();
            s_Image.SetNativeSize();
            return hit;
        }

        // The text on the given font (its read font field is dropped) in
        // the two clips: the outer one (w, h) at the canvas's centre, the
        // inner one of the same size moved by (x, y). The text's rebuild
        // (generator, effects, clipping) and its layout sizes; then its
        // font's texture rebuilt, as the engine announces it.
        public static float UpdateText(Font font, float w, float h, float x, float y)
        {
            s_OuterClip.rectTransform.sizeDelta = new Vector2(w, h);
            s_InnerClip.rectTransform.sizeDelta = new Vector2(w, h);
            s_InnerClip.rectTransform.anchoredPosition = new Vector2(x, y);
            s_Text.rectTransform.sizeDelta = new Vector2(h, w);
            s_Text.enabled = false;
            // Assigning the read font would untrack a font that was never
            // tracked: the font field starts empty.
            s_Text.font = null;
            s_Text.enabled = true;
            s_Text.font = font;
            s_Shadow.effectDistance = s_Shadow.effectDistance;
            s_Outline.enabled = false;
            s_Outline.enabled = true;
            s_InnerClip.enabled = false;
            s_InnerClip.enabled = true;
            Canvas.ForceUpdateCanvases();
            float size = s_Text.preferredWidth + s_Text.preferredHeight;
            s_Text.FontTextureChanged();
            Canvas.ForceUpdateCanvases();
            return size;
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

            string[] texts =
            {
                "Hello", "<b>Bold</b> and <i>italic</i>, <size=60>big</size> <color=#ff000080>red</color>",
                "", "two\nlines of text that wrap around", "<size=300>WM</size><size=0>x</size><b><i>open",
                "<color=red>unterminated <size=-5>negative</size></colour>", "\u00e9\u4e00\ud83d\ude00 mixed",
            };
            s_Text.text = texts[variant % texts.Length];
            s_Text.supportRichText = variant % 5 != 4;
            s_Text.fontSize = 8 + 7 * (variant % 7);
            s_Text.alignment = (TextAnchor)(variant % 9);
            s_Text.alignByGeometry = variant % 2 == 0;
            s_Text.horizontalOverflow = (HorizontalWrapMode)(variant % 2);
            s_Text.verticalOverflow = (VerticalWrapMode)((variant / 2) % 2);
            s_Text.resizeTextForBestFit = variant % 3 == 2;
            s_Text.resizeTextMinSize = 4;
            s_Text.resizeTextMaxSize = 80;
            s_Text.lineSpacing = 0.5f + 0.25f * (variant % 4);
            s_Shadow.effectDistance = new Vector2(variant - 10f, 3f);
            s_Shadow.useGraphicAlpha = variant % 2 == 0;
            s_Outline.effectColor = new Color(1f, 0f, 0f, 0.25f * (variant % 5));
            s_Button.transition = (TransitionKind)(variant % 4);
            Navigation navigation = s_Button.navigation;
            navigation.mode = (NavigationMode)(variant % 5);
            navigation.selectOnRight = s_Toggle;
            s_Button.navigation = navigation;
            ColorBlock colors = s_Button.colors;
            colors.colorMultiplier = 1f + variant % 3;
            colors.fadeDuration = variant % 2 == 0 ? 0f : 0.1f;
            s_Button.colors = colors;
            s_Toggle.effect = (ToggleEffect)(variant % 2);
            s_Toggle.isOn = variant % 3 == 0;
            s_Group.allowAllOff = variant % 4 == 1;
            s_Element.minWidth = 10f * (variant % 3);
            s_Element.preferredWidth = 40f + variant;
            s_Element.flexibleWidth = variant % 2;
            s_Element.minHeight = 5f * (variant % 4);
            s_Row.childAlignment = (TextAnchor)(variant % 9);
            s_Row.spacing = variant;
            s_Row.childForceExpandWidth = variant % 2 == 0;
            s_Grid.constraint = (GridLayoutGroup.Constraint)(variant % 3);
            s_Grid.startCorner = (GridLayoutGroup.Corner)(variant % 4);
            s_Grid.startAxis = (GridLayoutGroup.Axis)(variant % 2);
            s_Grid.constraintCount = 1 + variant % 3;
            s_Grid.cellSize = new Vector2(10f + variant, 20f);
            s_Fitter.horizontalFit = (ContentSizeFitter.FitMode)(variant % 3);
            s_Fitter.verticalFit = (ContentSizeFitter.FitMode)((variant / 3) % 3);
            s_Aspect.aspectMode = (AspectRatioFitter.AspectMode)(variant % 5);
            s_Aspect.aspectRatio = 0.5f + 0.25f * variant;
            s_Scaler.uiScaleMode = (CanvasScaler.ScaleMode)(variant % 3);
            s_Scaler.screenMatchMode = (CanvasScaler.ScreenMatchMode)((variant / 3) % 3);
            s_Scaler.matchWidthOrHeight = 0.1f * (variant % 11);
            s_Scaler.physicalUnit = (CanvasScaler.Unit)(variant % 5);
        }

        public static void Clear()
        {
            EventSystem.currentSystem = null;
            Object.DestroyImmediate(s_Root);
            s_Root = null;
        }
    }
}

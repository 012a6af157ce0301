using TavixEngine;
using TavixEngine.UI;

namespace TavixFuzz
{
    // The scroll rect's per-frame step, callable by the scene.
    public class FuzzScrollRect : ScrollRect
    {
        public void Frame()
        {
            LateUpdate();
        }
    }

    // The controls of fuzz_ui_components: under a canvas with an event
    // system, a scroll rect (viewport, content, a vertical bar of its own), a
    // scrollbar and a slider. The target reads the three controls' fields
    // from its input, wires their parts again, then plays pointer steps on
    // them.
    public static class ControlsFuzzScene
    {
        static GameObject s_Root;
        static EventSystem s_System;
        static FuzzScrollRect s_Scroll;
        static RectTransform s_Viewport;
        static RectTransform s_Content;
        static Scrollbar s_ScrollBar;
        static Scrollbar s_Bar;
        static RectTransform s_BarHandle;
        static Slider s_Slider;
        static RectTransform s_SliderFill;
        static RectTransform s_SliderHandle;
        static PointerEventData s_Pointer;

        static RectTransform Child(string name, Transform parent, Vector2 size)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.sizeDelta = size;
            return rt;
        }

        static Scrollbar Bar(string name, Transform parent, Vector2 size)
        {
            RectTransform bar = Child(name, parent, size);
            RectTransform handle = Child("Handle", bar, Vector2.zero);
            handle.gameObject.AddComponent<Image>();
            Scrollbar scrollbar = bar.gameObject.AddComponent<Scrollbar>();
            scrollbar.handleRect = handle;
            return scrollbar;
        }

        public static void Build()
        {
            s_Root = new GameObject("Canvas");
            s_Root.AddComponent<RectTransform>();
            s_Root.AddComponent<Canvas>();
            // Navigation between the controls changes its selection.
            s_System = s_Root.AddComponent<EventSystem>();
            s_Pointer = new PointerEventData(s_System);

            RectTransform scroll = Child("Scroll", s_Root.transform, new Vector2(300f, 300f));
            s_Scroll = scroll.gameObject.AddComponent<FuzzScrollRect>();
            s_Viewport = Child("Viewport", scroll, Vector2.zero);
            s_Viewport.anchorMin = Vector2.zero;
            s_Viewport.anchorMax = Vector2.one;
            s_Content = Child("Content", s_Viewport, new Vector2(300f, 900f));
            s_Content.gameObject.AddComponent<Image>();
            s_ScrollBar = Bar("Scroll Bar", scroll, new Vector2(20f, 300f));

            s_Bar = Bar("Bar", s_Root.transform, new Vector2(200f, 20f));
            s_BarHandle = s_Bar.handleRect;
            RectTransform slider = Child("Slider", s_Root.transform, new Vector2(200f, 20f));
            s_SliderFill = Child("Fill", slider, Vector2.zero);
            s_SliderFill.gameObject.AddComponent<Image>();
            s_SliderHandle = Child("Handle", slider, new Vector2(20f, 0f));
            s_Slider = slider.gameObject.AddComponent<Slider>();
        }

        // 0 the scroll rect, 1 the scrollbar, 2 the slider.
        public static Object Component(int index)
        {
            switch (index)
            {
            case 0: return s_Scroll;
            case 1: return s_Bar;
            default: return s_Slider;
            }
        }

        // The seeds' settings by variant: every movement type and direction,
        // steps, whole numbers, inertia on and off.
        public static void Configure(int variant)
        {
            s_Scroll.movementType = (ContentLimit)(variant % 3);
            s_Scroll.inertia = variant % 2 == 0;
            s_Scroll.horizontal = variant % 4 != 3;
            s_Scroll.scrollSensitivity = 10f * (variant % 3 + 1);
            s_Scroll.verticalScrollbarVisibility = (ScrollbarMode)(variant % 3);
            s_Bar.direction = (ScrollbarDirection)(variant % 4);
            s_Bar.numberOfSteps = new[] { 0, 3, 11 }[variant % 3];
            s_Bar.size = 0.1f + 0.2f * (variant % 4);
            s_Slider.direction = (SliderDirection)((variant + 1) % 4);
            s_Slider.wholeNumbers = variant % 2 == 1;
            s_Slider.minValue = variant % 3 == 2 ? 5f : 0f;
            s_Slider.maxValue = 10f * (variant % 3);
            s_Slider.value = 2.5f;
        }

        // After the fields were read: the parts wired again (the read
        // references name nothing of this scene) and each control enabled
        // anew over its read settings.
        public static void Wire()
        {
            s_Scroll.content = s_Content;
            s_Scroll.viewport = s_Viewport;
            s_Scroll.verticalScrollbar = s_ScrollBar;
            s_Scroll.horizontalScrollbar = null;
            s_Bar.handleRect = null;
            s_Bar.handleRect = s_BarHandle;
            s_Slider.fillRect = null;
            s_Slider.fillRect = s_SliderFill;
            s_Slider.handleRect = null;
            s_Slider.handleRect = s_SliderHandle;
            foreach (Behaviour control in new Behaviour[] { s_Scroll, s_Bar, s_Slider })
            {
                control.enabled = false;
                control.enabled = true;
            }
        }

        // One step at (x, y), its kind's low bits saying what: a press on the
        // three controls, a drag beginning, a drag, a release, a wheel step
        // (x and y the scroll), a move event (x's sign, else y's, the
        // direction), a scroll rect frame, or the canvas pass and the layout
        // calls. Bit 3 makes it the right button.
        public static void Step(int kind, float x, float y)
        {
            s_Pointer.position = new Vector2(x, y);
            s_Pointer.button = (kind & 8) != 0 ? PointerButton.Right : PointerButton.Left;
            switch (kind & 7)
            {
            case 0:
                s_Scroll.OnPotentialDrag(s_Pointer);
                s_Bar.OnPotentialDrag(s_Pointer);
                s_Bar.OnPointerDown(s_Pointer);
                s_Slider.OnPotentialDrag(s_Pointer);
                s_Slider.OnPointerDown(s_Pointer);
                break;
            case 1:
                s_Scroll.OnBeginDrag(s_Pointer);
                s_Bar.OnBeginDrag(s_Pointer);
                goto case 2;
            case 2:
                s_Scroll.OnDrag(s_Pointer);
                s_Bar.OnDrag(s_Pointer);
                s_Slider.OnDrag(s_Pointer);
                break;
            case 3:
                s_Scroll.OnEndDrag(s_Pointer);
                s_Bar.OnPointerUp(s_Pointer);
                s_Slider.OnPointerUp(s_Pointer);
                break;
            case 4:
                s_Pointer.scrollDelta = new Vector2(x, y);
                s_Scroll.OnScroll(s_Pointer);
                break;
            case 5:
                var move = new AxisEventData(s_System);
                move.moveDirection = x < 0f ? NavDirection.Left : x > 0f ? NavDirection.Right
                                   : y < 0f ? NavDirection.Down : y > 0f ? NavDirection.Up : NavDirection.None;
                s_Bar.OnMove(move);
                s_Slider.OnMove(move);
                break;
            case 6:
                s_Scroll.Frame();
                break;
            default:
                Canvas.ForceUpdateCanvases();
                s_Scroll.Rebuild(CanvasUpdate.Prelayout);
                s_Scroll.SetLayoutHorizontal();
                s_Scroll.SetLayoutVertical();
                break;
            }
        }

        public static void Clear()
        {
            Object.DestroyImmediate(s_Root);
            s_Root = null;
        }
    }
}

using System;
using System.Collections;

namespace TavixEngine
{
    // The immediate-mode GUI's script entry points: the current skin and
    // texture drawing. Everything here runs inside a GUI pass.
    public static partial class GUI
    {
        // The body of a GUI window, given the window's ID.
        public delegate void WindowFunction(int id);

        const int kRepaintEvent = 7;
        const int kLayoutEvent = 8;

        // The state a scroll view keeps between events.
        internal sealed class ScrollViewState
        {
            public ScrollViewState()
            {
            }
        }

        // Scroll state of the scroll controls: the step in pixels and the
        // control repeating its step, none at first.
        internal static float s_ScrollStepSize;
        internal static int s_ScrollControlID;

        // Control IDs are hashed from the kind of control that asks.
        internal static int s_BoxHash;
        internal static int s_ButtonHash;
        internal static int s_ToggleHash;
        internal static int s_GridHash;
        internal static int s_SliderHash;
        internal static int s_GroupHash;
        internal static int s_ScrollViewHash;

        internal static Stack s_ScrollViewStates;
        static GUISkin s_Skin;
        static DateTime s_NextScrollStepTime;

        static GUI()
        {
            s_ScrollStepSize = 10f;
            s_ScrollControlID = -1;
            s_BoxHash = "Box".GetHashCode();
            s_ButtonHash = "Button".GetHashCode();
            s_ToggleHash = "Toggle".GetHashCode();
            s_GridHash = "Grid".GetHashCode();
            s_SliderHash = "Slider".GetHashCode();
            s_GroupHash = "Group".GetHashCode();
            s_ScrollViewHash = "ScrollView".GetHashCode();
            s_ScrollViewStates = new Stack();
            s_NextScrollStepTime = DateTime.Now;
        }

        // When a held scroll control steps next (local time).
        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        // The skin the controls draw with. Null makes the default skin of the
        // pass's skin mode current.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                DoSetSkin(value);
            }
        }

        // The GUI colour the controls tint with.
        public static Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
        }

        // A push button showing the text in the current skin's button style:
        // true once, at the release inside it (or space while it has the
        // keyboard focus).
        public static bool Button(Rect position, string text)
        {
            GUIUtility.CheckOnGUI();
            return DoButton(position, GUIContent.Temp(text), skin.button.m_Ptr);
        }

        internal static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        // A window in the current skin's window style that takes all input
        // while it shows; its function draws its inside. The rectangle it takes.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            GUIUtility.CheckOnGUI();
            GUISkin current = skin;
            return DoModalWindow(id, clientRect, func, GUIContent.Temp(text), current.window, current);
        }

        internal static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style,
                                           GUISkin skin)
        {
            Rect result;
            INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin, out result);
            return result;
        }

        // Called by the native window code: the window's function inside the
        // window's own layout, with the window's skin current meanwhile (a
        // null function raises with that skin still current).
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect, float width,
                                                float height, GUIStyle style)
        {
            GUILayoutUtility.SelectIDList(id, true);
            GUISkin previous = GUI.skin;
            if ((int)Event.current.type == kLayoutEvent)
            {
                LayoutOption[] options = null;
                if (forceRect != 0)
                    options = new LayoutOption[] { LayoutOption.Width(width), LayoutOption.Height(height) };
                GUILayoutUtility.BeginWindow(id, style, options);
            }
            GUI.skin = skin;
            func(id);
            if ((int)Event.current.type == kLayoutEvent)
                GUILayoutUtility.Layout();
            GUI.skin = previous;
        }

        internal static void DoSetSkin(GUISkin newSkin)
        {
            if (!newSkin)
                newSkin = GUIUtility.GetDefaultSkin();
            s_Skin = newSkin;
            newSkin.MakeCurrent();
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0f);
        }

        // Draws the image into the rectangle on repaint; other events only
        // check that a GUI pass runs. An imageAspect of 0 takes the image's own.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            GUIUtility.CheckOnGUI();
            if ((int)Event.current.type != kRepaintEvent)
                return;
            if (image == null)
            {
                Debug.LogWarning(ScriptApiTexts.DrawTextureWithoutImage);
                return;
            }
            if (imageAspect == 0f)
                imageAspect = (float)Texture.Internal_GetWidth(image) / (float)Texture.Internal_GetHeight(image);
            Material material = alphaBlend ? blendMaterial : blitMaterial;

            Color guiColor = new Color();
            INTERNAL_get_color(out guiColor);
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.leftBorder = 0;
            arguments.rightBorder = 0;
            arguments.topBorder = 0;
            arguments.bottomBorder = 0;
            arguments.color = guiColor;
            arguments.mat = material;

            float destAspect = position.width / position.height;
            float t = imageAspect / destAspect;
            float u = destAspect / imageAspect;
            switch ((int)scaleMode)
            {
                case 0:
                    arguments.screenRect = position;
                    arguments.sourceRect = new Rect(0f, 0f, 1f, 1f);
                    break;
                case 1:
                    arguments.screenRect = position;
                    if (imageAspect < destAspect)
                        arguments.sourceRect = new Rect(0f, (1f - t) * 0.5f, 1f, t);
                    else
                        arguments.sourceRect = new Rect(0.5f - u * 0.5f, 0f, u, 1f);
                    break;
                case 2:
                    if (imageAspect < destAspect)
                        arguments.screenRect = new Rect(position.x + position.width * (1f - t) * 0.5f, position.y,
                                                        position.width * t, position.height);
                    else
                        arguments.screenRect = new Rect(position.x, position.y + position.height * (1f - u) * 0.5f,
                                                        position.width, position.height * u);
                    arguments.sourceRect = new Rect(0f, 0f, 1f, 1f);
                    break;
                default:
                    return;
            }
            Graphics.DrawTexture(ref arguments);
        }
    }
}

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

// The C# GUI tests' host: the GUI module for a test (with a default skin of
// its own), GUI events queued through the host and GUI frames on a clock
// the test drives (GUIHostTestCalls.cpp); and the behaviours the tests run.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    public static class GUIHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Queue(int type, float x, float y, int character, int modifiers);
        // The queued events' passes and display 0's repaint, seconds later.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Frame(float seconds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HotControl();
        // Display 0's keyboard control between passes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyboardControl(int id);
        // Inside a GUI call: the changed flag and the last control's ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Changed();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastControlID();
        // Frees the records finalisers handed to the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFinalizerReleases();

        // At the host's end: the styles, skins and layouts the GUI's statics
        // keep (the current skin, the error style, GUIStyle.none, the button
        // script's style, the layout caches and the space style) are let go, so their records are finalized before the
        // runtime shuts down.
        public static void DropStatics()
        {
            const BindingFlags kStatic = BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public;
            typeof(GUI).GetField("s_Skin", kStatic).SetValue(null, null);
            GUISkin.current = null;
            typeof(GUISkin).GetField("s_Error", kStatic).SetValue(null, null);
            typeof(GUIStyle).GetField("s_None", kStatic).SetValue(null, null);
            GUIButtonScript.s_Style = null;
            GUILayoutUtility.current = null;
            foreach (string store in new[] { "s_StoredLayouts", "s_StoredWindows" })
                ((System.Collections.IDictionary)typeof(GUILayoutUtility).GetField(store, kStatic).GetValue(null)).Clear();
            GUILayoutUtility.s_SpaceStyle = null;
        }

        public static void Press(EventType type, float x, float y)
        {
            Queue((int)type, x, y, 0, 0);
            Frame(0.016f);
        }

        public static void Key(char character)
        {
            Queue((int)EventType.KeyDown, 0f, 0f, character, 0);
            Frame(0.016f);
        }
    }

    // One button over (10, 10, 100, 30): records "pressed" (and "changed"
    // when the press set the flag), the GUI depth of its OnGUI and its
    // button's control ID.
    public class GUIButtonScript : MonoBehaviour
    {
        internal static GUIStyle s_Style = new GUIStyle();
        public static int s_ButtonID;
        public static int s_Depth;

        void OnGUI()
        {
            Rect position = new Rect(10f, 10f, 100f, 30f);
            bool pressed = GUI.INTERNAL_CALL_DoButton(ref position, GUIContent.Temp("Go"), s_Style.m_Ptr);
            s_ButtonID = GUIHost.LastControlID();
            s_Depth = GUIUtility.Internal_GetGUIDepth();
            if (pressed)
                CallLog.Add(GUIHost.Changed() != 0 ? "pressed changed" : "pressed");
        }
    }
}

namespace TavixEngine.Tests
{
    // A modal window 1 over (10, 10, 50, 40) whose function records its
    // layout's top level; in Layout events the script also lays a free
    // window group of its own out into window 1 (30 x 20 of content), and
    // records the rectangle the window then has in repaints.
    public class GUIModalWindowScript : MonoBehaviour
    {
        void OnGUI()
        {
            Rect r = GUI.ModalWindow(1, new Rect(10f, 10f, 50f, 40f), Body, "W");
            if (Event.current.type == EventType.Repaint)
                CallLog.Add("rect " + r.x + " " + r.y + " " + r.width + " " + r.height);
            if (Event.current.type == EventType.Layout)
            {
                LayoutGroup window = new LayoutGroup();
                window.isWindow = true;
                window.windowID = 1;
                window.entries.Add(new LayoutEntry(30f, 30f, 20f, 20f, GUIStyle.none));
                GUILayoutUtility.current.windows.entries.Add(window);
            }
        }

        static void Body(int id)
        {
            if (Event.current.type != EventType.Layout)
                return;
            LayoutGroup top = GUILayoutUtility.current.topLevel;
            CallLog.Add("top " + top.windowID + " " + top.minWidth + " " + top.maxWidth + " " + top.minHeight + " " +
                        top.maxHeight + " " + top.stretchWidth);
        }
    }
}

// The C# GUI tests' host: the GUI module for a test (its passes' managed
// members from GUIPassHost), GUI events queued through the host and GUI
// frames on a clock the test drives (GUIHostTestCalls.cpp); and the
// behaviours the tests run.
using System;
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
        static readonly GUIStyle s_Style = new GUIStyle();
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

// The OnGUI pass tests' managed side (OnGUIPassTests.cpp): the passes call
// the engine assembly's own GUI members; the behaviours record what their
// OnGUI sees into CallLog, and GUIPassCalls reaches the native GUI state of
// the pass.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    public static class GUIPassHost
    {
        // A pass that had the mouse told SendMouseEvents so; tests that follow
        // start without it.
        public static void ForgetMouseUse()
        {
            typeof(SendMouseEvents).GetField("s_MouseUsed", BindingFlags.Static | BindingFlags.NonPublic)
                .SetValue(null, false);
        }

        // The skin the passes make current (the host has no built-in one).
        public static GUISkin MakeDefaultSkin()
        {
            return ScriptableObject.CreateInstance<GUISkin>();
        }
    }

    public static class GUIPassCalls
    {
        // The current event's raw type, and turning it used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int EventType();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseEvent();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, int focusType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Display();
        // A window of the current pass (modal or not), its rectangle back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DoWindow(int id, ref Rect rect, GUI.WindowFunction func, bool modal, GUIStyle style,
                                           out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MoveWindow(int id, ref Rect rect);

        public static Rect Window(int id, Rect rect, GUI.WindowFunction func, bool modal)
        {
            Rect result;
            DoWindow(id, ref rect, func, modal, GUIStyle.none, out result);
            return result;
        }

        public static string Type() { return ((EventType)EventType()).ToString(); }
    }

    // Records "<name>:<type>" per call; uses the events its Use says.
    public class GUIRecorderA : MonoBehaviour
    {
        public static int s_Use = -1;
        public static void UseEventsOfType(int type) { s_Use = type; }
        void OnGUI()
        {
            CallLog.Add("A:" + GUIPassCalls.Type());
            if (GUIPassCalls.EventType() == s_Use)
                GUIPassCalls.UseEvent();
        }
    }

    public class GUIRecorderB : MonoBehaviour
    {
        void OnGUI() { CallLog.Add("B:" + GUIPassCalls.Type()); }
    }

    // Uses mouse downs and pops the oldest queued event while it does.
    public class GUIPopsAndUses : MonoBehaviour
    {
        static Event s_Popped = new Event();
        void OnGUI()
        {
            if (GUIPassCalls.EventType() != 0)
                return;
            CallLog.Add(Event.PopEvent(s_Popped) ? "popped " + s_Popped.rawType : "nothing to pop");
            GUIPassCalls.UseEvent();
        }
    }

    // Two keyboard-focusable controls and a passive one, their IDs recorded
    // in layout events.
    public class GUIFocusControls : MonoBehaviour
    {
        void OnGUI()
        {
            int a = GUIPassCalls.GetControlID(7, 1);
            int b = GUIPassCalls.GetControlID(7, 1);
            int c = GUIPassCalls.GetControlID(9, 0);
            if (GUIPassCalls.EventType() == 8)
                CallLog.Add("ids " + a + " " + b + " " + c);
        }
    }

    // Throws out of its input passes: wrapping a GUIExitException (the GUI's
    // orderly exit) or an ordinary exception.
    public class GUIThrows : MonoBehaviour
    {
        public static bool s_Exit;
        public static void SetExit(bool exit) { s_Exit = exit; }
        void OnGUI()
        {
            if (GUIPassCalls.EventType() != 8)
                throw new InvalidOperationException("outer", s_Exit ? (Exception)new GUIExitException() : new Exception("boom"));
        }
    }

    public class GUIOnDisplayTwo : MonoBehaviour
    {
        [GUITarget(1)]
        void OnGUI() { CallLog.Add("D" + GUIPassCalls.Display() + ":" + GUIPassCalls.Type()); }
    }

    // Opens window 1 (modal or not) over (10, 10, 50, 50) while Open says;
    // its function records its calls and tries a nested modal window.
    public class GUIWindowOpener : MonoBehaviour
    {
        static bool s_Open = true;
        static bool s_Modal = true;
        static bool s_Nest = false;
        static bool s_SecondModal = false;
        static bool s_MoveAfterLayout = false;
        static bool s_Moved = false;
        static Rect s_Rect = new Rect(10f, 10f, 50f, 50f);

        // Bits: 1 open, 2 modal, 4 a nested modal window in the function, 8
        // a second modal window, 16 a move to (30, 40, 50, 60) after the
        // next layout registration (as the layout moves windows).
        public static void Configure(int flags)
        {
            s_Open = (flags & 1) != 0;
            s_Modal = (flags & 2) != 0;
            s_Nest = (flags & 4) != 0;
            s_SecondModal = (flags & 8) != 0;
            s_MoveAfterLayout = (flags & 16) != 0;
        }

        void OnGUI()
        {
            CallLog.Add("O:" + GUIPassCalls.Type());
            if (!s_Open)
                return;
            bool layout = GUIPassCalls.EventType() == 8;
            Rect r = GUIPassCalls.Window(1, s_Rect, Body, s_Modal);
            if (layout || s_Moved)
                CallLog.Add("rect " + r.x + " " + r.y + " " + r.width + " " + r.height);
            s_Moved = false;
            if (s_MoveAfterLayout && layout)
            {
                Rect moved = new Rect(30f, 40f, 50f, 60f);
                GUIPassCalls.MoveWindow(1, ref moved);
                s_MoveAfterLayout = false;
                s_Moved = true;
            }
            if (s_SecondModal)
            {
                Rect second = GUIPassCalls.Window(2, new Rect(1f, 2f, 3f, 4f), Body, true);
                CallLog.Add("second " + second.x + " " + second.y + " " + second.width + " " + second.height);
            }
        }

        static void Body(int id)
        {
            CallLog.Add("W" + id + ":" + GUIPassCalls.Type());
            if (s_Nest)
            {
                Rect nested = GUIPassCalls.Window(5, new Rect(1f, 1f, 5f, 5f), Body, true);
                CallLog.Add("nested " + nested.x + " " + nested.y + " " + nested.width + " " + nested.height);
            }
        }
    }
}

namespace TavixEngine.Tests
{
    // At its first OnGUI destroys one behaviour and enables another.
    public class GUIChangesTheList : MonoBehaviour
    {
        static MonoBehaviour s_Victim;
        static MonoBehaviour s_Late;

        public static void Arrange(MonoBehaviour victim, MonoBehaviour late)
        {
            s_Victim = victim;
            s_Late = late;
        }

        void OnGUI()
        {
            CallLog.Add("C:" + GUIPassCalls.Type());
            if (s_Victim != null)
                DestroyImmediate(s_Victim.gameObject);
            if (s_Late != null)
                s_Late.enabled = true;
            s_Victim = null;
            s_Late = null;
        }
    }
}

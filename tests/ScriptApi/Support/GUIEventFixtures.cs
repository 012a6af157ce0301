using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The GUI event tests' native helpers (tests/ScriptApi/GUIEventTestCalls.cpp).
    public static class GUIEventFixtures
    {
        // Writes the event's native record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRecord(Event e, int type, float x, float y, int modifiers, int keyCode,
                                            int character, string commandName);

        // The display index its record holds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DisplayIndexOf(Event e);

        // The address of the display's current GUI event record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr CurrentEventOf(int display);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueEvent(int type, float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearQueue();

        // The display's clip begun on its current event; or emptied.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginClip(int display);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearClip(int display);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEnabled(int display, bool enabled);

        public static Event Make(EventType type, float x = 0f, float y = 0f, int modifiers = 0, int keyCode = 0,
                                 int character = 0, string commandName = null)
        {
            Event e = new Event();
            SetRecord(e, (int)type, x, y, modifiers, keyCode, character, commandName);
            return e;
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A GUI event: a native event record that scripts read. One master event
    // per process is the current event during a GUI pass; its record is the
    // pass's event, so scripts read the pass's event through it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // The event the running GUI pass handles.
        internal static Event s_Current;
        // The pass's event, made on first need.
        static Event s_MasterEvent;

        public Event()
        {
            Init(0);
        }

        public Event(int displayIndex)
        {
            Init(displayIndex);
        }

        ~Event()
        {
            Cleanup();
        }

        public static Event current
        {
            get { return s_Current; }
        }

        // Called by the GUI pass by name before it copies the incoming event
        // into the master event's record.
        static void Internal_MakeMasterEventCurrent(int displayIndex)
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event(displayIndex);
            s_MasterEvent.displayIndex = displayIndex;
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        public Vector2 mousePosition
        {
            get
            {
                Vector2 position;
                Internal_GetMousePosition(out position);
                return position;
            }
        }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get { return (int)type < 4; }
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (int)keyCode;
            if (isMouse)
                hash = mousePosition.GetHashCode();
            return hash * 37 | (int)modifiers;
        }

        public override bool Equals(object other)
        {
            if (other == null)
                return false;
            if (ReferenceEquals(this, other))
                return true;
            if (other.GetType() != GetType())
                return false;
            Event e = (Event)other;
            if (type != e.type)
                return false;
            // Bit 5 (32) is a lock state, not a key held with the event.
            if (((int)modifiers & ~32) != ((int)e.modifiers & ~32))
                return false;
            if (isKey)
                return keyCode == e.keyCode;
            if (isMouse)
                return mousePosition == e.mousePosition;
            return false;
        }

        public override string ToString()
        {
            EventType t = type;
            if (isKey)
            {
                if (character != '\0')
                    return "Event:" + t + "   Character:" + (int)character + "   Modifiers:" + modifiers + "   KeyCode:" +
                           keyCode;
                return string.Format("Event: {0}   Modifiers: {1}   KeyCode: {2}", t, modifiers, keyCode);
            }
            if (isMouse)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", t, mousePosition, modifiers);
            if (t == EventType.CommandEvent13 || t == EventType.CommandEvent14)
                return string.Format("Event: {0}  \"{1}\"", t, commandName);
            return t.ToString();
        }
    }
}

using System;

namespace TavixEngine
{
    // Keys, axes, the mouse, touches and the input method editor. The
    // natives answer almost everything; the members here shape their answers.
    public static partial class Input
    {
        public static bool GetKey(KeyCode key)
        {
            return GetKeyInt((int)key);
        }

        public static Vector3 mousePosition
        {
            get
            {
                Vector3 position = new Vector3(0f, 0f, 0f);
                INTERNAL_get_mousePosition(out position);
                return position;
            }
        }

        public static Vector2 mouseScrollDelta
        {
            get
            {
                Vector2 delta = new Vector2(0f, 0f);
                INTERNAL_get_mouseScrollDelta(out delta);
                return delta;
            }
        }

        // A new array every call: an empty one when nothing touches.
        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] all = new Touch[count];
                for (int i = 0; i < count; ++i)
                    all[i] = GetTouch(i);
                return all;
            }
        }

        // Every device this engine runs on reports touches (or stands in for them).
        public static bool touchSupported
        {
            get { return true; }
        }

        public static Vector2 compositionCursorPos
        {
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }
    }
}

using System;

namespace TavixEngine
{
    // The editing state of an immediate-mode text field. Only its
    // construction exists in this player.
    public class TextEditor
    {
        public GUIStyle style;
        public IntPtr controlID;
        public GUIContent content;
        public int pos;

        public TextEditor()
        {
            style = GUIStyle.none;
            controlID = IntPtr.Zero;
            content = new GUIContent();
            pos = -1;
        }
    }
}

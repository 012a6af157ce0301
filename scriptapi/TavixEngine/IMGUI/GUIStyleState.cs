using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The background and text colour of one interaction state of a style.
    // A state made by its constructor owns its native record; one a style
    // hands out points into the style's record, keeps the style alive and
    // never frees the record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyleState
    {
        // The native record's address, read by every bound member.
        internal IntPtr m_Ptr;
        // The style whose record holds this state; null when the state owns its record.
        readonly GUIStyle m_SourceStyle;
        // Keeps the background alive for the managed side (read when the wrapper is made).
        Texture2D m_Background;

        public GUIStyleState()
        {
            Init();
        }

        GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        internal static GUIStyleState GetGUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            GUIStyleState state = new GUIStyleState(sourceStyle, source);
            state.m_Background = state.GetBackgroundInternal();
            return state;
        }

        // The same while a stored style is read, possibly on a loading thread.
        internal static GUIStyleState ProduceGUIStyleStateFromDeserialization(GUIStyle sourceStyle, IntPtr source)
        {
            GUIStyleState state = new GUIStyleState(sourceStyle, source);
            state.m_Background = state.GetBackgroundInternalFromDeserialization();
            return state;
        }

        public Texture2D background
        {
            get { return GetBackgroundInternal(); }
        }

        public Color textColor
        {
            set { INTERNAL_set_textColor(ref value); }
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Four edge widths (left, right, top, bottom). One made by its constructor
    // owns its native record; one a style hands out points into the style's
    // record, keeps the style alive and never frees the record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class RectOffset
    {
        // The native record's address, read by every bound member.
        internal IntPtr m_Ptr;
        // The style whose record holds these offsets; null when they own their record.
        readonly GUIStyle m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public override string ToString()
        {
            return StringFormatter.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }
    }
}

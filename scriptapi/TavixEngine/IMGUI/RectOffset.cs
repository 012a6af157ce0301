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

        // The layout reads two edges of every entry in each of its passes:
        // straight from the record this wrapper points at (the four ints the
        // internal calls read: left, right, top, bottom), through the internal
        // calls only for a wrapper without one.
        internal unsafe void ReadHorizontal(out int leftEdge, out int rightEdge)
        {
            if (m_Ptr == IntPtr.Zero)
            {
                leftEdge = left;
                rightEdge = right;
                return;
            }
            int* edges = (int*)m_Ptr;
            leftEdge = edges[0];
            rightEdge = edges[1];
        }

        internal unsafe void ReadVertical(out int topEdge, out int bottomEdge)
        {
            if (m_Ptr == IntPtr.Zero)
            {
                topEdge = top;
                bottomEdge = bottom;
                return;
            }
            int* edges = (int*)m_Ptr;
            topEdge = edges[2];
            bottomEdge = edges[3];
        }

        public override string ToString()
        {
            return StringFormatter.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }
    }
}

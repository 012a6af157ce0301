using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A rectangle as x, y, width and height (16 bytes, the layout native code
    // shares). Its far edges are computed each time as x + width and
    // y + height; its operators compare exactly.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;

        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public float x
        {
            get { return m_XMin; }
            set { m_XMin = value; }
        }

        public float y
        {
            get { return m_YMin; }
            set { m_YMin = value; }
        }

        public float width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        public float height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        public Vector2 position
        {
            get { return new Vector2(m_XMin, m_YMin); }
        }

        public Vector2 min
        {
            get { return new Vector2(m_XMin, m_YMin); }
        }

        public Vector2 max
        {
            get { return new Vector2(m_Width + m_XMin, m_Height + m_YMin); }
        }

        public Vector2 size
        {
            get { return new Vector2(m_Width, m_Height); }
        }

        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
        }

        // Moving the near edges keeps the far ones.
        public float xMin
        {
            get { return m_XMin; }
            set
            {
                m_Width = (m_Width + m_XMin) - value;
                m_XMin = value;
            }
        }

        public float yMin
        {
            get { return m_YMin; }
            set
            {
                m_Height = (m_Height + m_YMin) - value;
                m_YMin = value;
            }
        }

        public float xMax
        {
            get { return m_Width + m_XMin; }
            set { m_Width = value - m_XMin; }
        }

        public float yMax
        {
            get { return m_Height + m_YMin; }
            set { m_Height = value - m_YMin; }
        }

        // Half-open: the near edges are inside, the far ones outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        // z is ignored.
        public bool Contains(Vector3 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        static Rect OrderMinMax(Rect rect)
        {
            float right = rect.m_XMin + rect.m_Width;
            if (rect.m_XMin > right)
            {
                float left = rect.m_XMin;
                rect.m_XMin = right;
                rect.m_Width = left - right;
            }
            float top = rect.m_YMin + rect.m_Height;
            if (rect.m_YMin > top)
            {
                float bottom = rect.m_YMin;
                rect.m_YMin = top;
                rect.m_Height = bottom - top;
            }
            return rect;
        }

        // Strict: rectangles that only touch do not overlap.
        public bool Overlaps(Rect other)
        {
            return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax;
        }

        public bool Overlaps(Rect other, bool allowInverse)
        {
            Rect self = this;
            if (allowInverse)
            {
                self = OrderMinMax(self);
                other = OrderMinMax(other);
            }
            return self.Overlaps(other);
        }

        public override int GetHashCode()
        {
            return Vector4.Hash(m_XMin, m_Width, m_YMin, m_Height);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return m_XMin.Equals(r.m_XMin) && m_YMin.Equals(r.m_YMin) && m_Width.Equals(r.m_Width) &&
                   m_Height.Equals(r.m_Height);
        }

        public static bool operator ==(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
                   lhs.m_Height == rhs.m_Height;
        }

        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width ||
                   lhs.m_Height != rhs.m_Height;
        }

        public override string ToString()
        {
            return StringFormatter.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width,
                                          m_Height);
        }
    }
}

namespace TavixEngine.UI
{
    // Filled images: a horizontal or vertical wipe from one edge, or a pie
    // slice swept around a corner (90 degrees), an edge's middle (180) or
    // the centre (360). The radial fills cut one quad per quarter (or half)
    // of the drawn area, each around the corner where the quarters meet.
    public partial class Image
    {
        public enum FillMethod
        {
            Horizontal = 0,
            Vertical = 1,
            Radial90 = 2,
            Radial180 = 3,
            Radial360 = 4
        }

        public enum OriginHorizontal
        {
            Left = 0,
            Right = 1
        }

        public enum OriginVertical
        {
            Bottom = 0,
            Top = 1
        }

        // The pivot corner.
        public enum Origin90
        {
            BottomLeft = 0,
            TopLeft = 1,
            TopRight = 2,
            BottomRight = 3
        }

        // The pivot edge's middle.
        public enum Origin180
        {
            Bottom = 0,
            Left = 1,
            Top = 2,
            Right = 3
        }

        // Where the sweep starts.
        public enum Origin360
        {
            Bottom = 0,
            Right = 1,
            Top = 2,
            Left = 3
        }

        // The quad being cut: corners bottom-left, top-left, top-right,
        // bottom-right (z stays 0).
        static readonly Vector3[] s_Xy = new Vector3[4];
        static readonly Vector3[] s_Uv = new Vector3[4];

        void GenerateFilledSprite(VertexHelper toFill, bool preserveAspect)
        {
            toFill.Clear();
            if (m_FillAmount < 0.001f)
                return;

            Vector4 v = GetDrawingDimensions(preserveAspect);
            Sprite active = activeSprite;
            Vector4 outer = active != null ? Sprites.DataUtility.GetOuterUV(active) : Vector4.zero;
            Color32 color32 = color;

            float tx0 = outer.x;
            float ty0 = outer.y;
            float tx1 = outer.z;
            float ty1 = outer.w;

            if (m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical)
            {
                if (m_FillMethod == FillMethod.Horizontal)
                {
                    float fill = (tx1 - tx0) * m_FillAmount;
                    float fillV = (v.z - v.x) * m_FillAmount;
                    if (m_FillOrigin == 1)
                    {
                        v.x = v.z - fillV;
                        tx0 = tx1 - fill;
                    }
                    else
                    {
                        v.z = v.x + fillV;
                        tx1 = tx0 + fill;
                    }
                }
                else
                {
                    float fill = (ty1 - ty0) * m_FillAmount;
                    float fillV = (v.w - v.y) * m_FillAmount;
                    if (m_FillOrigin == 1)
                    {
                        v.y = v.w - fillV;
                        ty0 = ty1 - fill;
                    }
                    else
                    {
                        v.w = v.y + fillV;
                        ty1 = ty0 + fill;
                    }
                }
            }

            s_Xy[0] = new Vector2(v.x, v.y);
            s_Xy[1] = new Vector2(v.x, v.w);
            s_Xy[2] = new Vector2(v.z, v.w);
            s_Xy[3] = new Vector2(v.z, v.y);

            s_Uv[0] = new Vector2(tx0, ty0);
            s_Uv[1] = new Vector2(tx0, ty1);
            s_Uv[2] = new Vector2(tx1, ty1);
            s_Uv[3] = new Vector2(tx1, ty0);

            if (m_FillAmount >= 1f || m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical)
            {
                AddQuad(toFill, s_Xy, color32, s_Uv);
                return;
            }

            if (m_FillMethod == FillMethod.Radial90)
            {
                if (RadialCut(s_Xy, s_Uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
                    AddQuad(toFill, s_Xy, color32, s_Uv);
                return;
            }

            if (m_FillMethod == FillMethod.Radial180)
            {
                for (int side = 0; side < 2; ++side)
                {
                    float fx0, fx1, fy0, fy1;
                    int even = m_FillOrigin > 1 ? 1 : 0;
                    if (m_FillOrigin == 0 || m_FillOrigin == 2)
                    {
                        fy0 = 0f;
                        fy1 = 1f;
                        if (side == even)
                        {
                            fx0 = 0f;
                            fx1 = 0.5f;
                        }
                        else
                        {
                            fx0 = 0.5f;
                            fx1 = 1f;
                        }
                    }
                    else
                    {
                        fx0 = 0f;
                        fx1 = 1f;
                        if (side == even)
                        {
                            fy0 = 0.5f;
                            fy1 = 1f;
                        }
                        else
                        {
                            fy0 = 0f;
                            fy1 = 0.5f;
                        }
                    }
                    SetQuadPart(v, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
                    float val = m_FillClockwise ? m_FillAmount * 2f - side : m_FillAmount * 2f - (1 - side);
                    if (RadialCut(s_Xy, s_Uv, Mathf.Clamp01(val), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                        AddQuad(toFill, s_Xy, color32, s_Uv);
                }
                return;
            }

            if (m_FillMethod == FillMethod.Radial360)
            {
                for (int corner = 0; corner < 4; ++corner)
                {
                    float fx0, fx1, fy0, fy1;
                    if (corner < 2)
                    {
                        fx0 = 0f;
                        fx1 = 0.5f;
                    }
                    else
                    {
                        fx0 = 0.5f;
                        fx1 = 1f;
                    }
                    if (corner == 0 || corner == 3)
                    {
                        fy0 = 0f;
                        fy1 = 0.5f;
                    }
                    else
                    {
                        fy0 = 0.5f;
                        fy1 = 1f;
                    }
                    SetQuadPart(v, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
                    int k = ((corner + m_FillOrigin) % 4 + 4) % 4;
                    float val = m_FillClockwise ? m_FillAmount * 4f - k : m_FillAmount * 4f - (3 - k);
                    if (RadialCut(s_Xy, s_Uv, Mathf.Clamp01(val), m_FillClockwise, (corner + 2) % 4))
                        AddQuad(toFill, s_Xy, color32, s_Uv);
                }
            }
        }

        // The part [fx0, fx1] x [fy0, fy1] of the drawn area and of the UV
        // rectangle, as the quad to cut.
        static void SetQuadPart(Vector4 v, float tx0, float ty0, float tx1, float ty1, float fx0, float fx1, float fy0,
                                float fy1)
        {
            s_Xy[0].x = Mathf.Lerp(v.x, v.z, fx0);
            s_Xy[1].x = s_Xy[0].x;
            s_Xy[2].x = Mathf.Lerp(v.x, v.z, fx1);
            s_Xy[3].x = s_Xy[2].x;
            s_Xy[0].y = Mathf.Lerp(v.y, v.w, fy0);
            s_Xy[1].y = Mathf.Lerp(v.y, v.w, fy1);
            s_Xy[2].y = s_Xy[1].y;
            s_Xy[3].y = s_Xy[0].y;

            s_Uv[0].x = Mathf.Lerp(tx0, tx1, fx0);
            s_Uv[1].x = s_Uv[0].x;
            s_Uv[2].x = Mathf.Lerp(tx0, tx1, fx1);
            s_Uv[3].x = s_Uv[2].x;
            s_Uv[0].y = Mathf.Lerp(ty0, ty1, fy0);
            s_Uv[1].y = Mathf.Lerp(ty0, ty1, fy1);
            s_Uv[2].y = s_Uv[1].y;
            s_Uv[3].y = s_Uv[0].y;
        }

        // Cuts the quad in xy and uv to the pie slice of the fill around
        // the corner xy[corner]; false when nothing is left to draw. The
        // corner is taken modulo 4 (never negative), since a stored origin
        // can be any number.
        static bool RadialCut(Vector3[] xy, Vector3[] uv, float fill, bool invert, int corner)
        {
            if (fill < 0.001f)
                return false;
            corner = ((corner % 4) + 4) % 4;
            if ((corner & 1) == 1)
                invert = !invert;
            if (!invert && fill > 0.999f)
                return true;

            float angle = Mathf.Clamp01(fill);
            if (invert)
                angle = 1f - angle;
            angle *= 1.5707964f;  // a quarter turn

            float cos = Mathf.Cos(angle);
            float sin = Mathf.Sin(angle);
            RadialCut(xy, cos, sin, invert, corner);
            RadialCut(uv, cos, sin, invert, corner);
            return true;
        }

        static void RadialCut(Vector3[] xy, float cos, float sin, bool invert, int corner)
        {
            corner = ((corner % 4) + 4) % 4;
            int i0 = corner;
            int i1 = (corner + 1) % 4;
            int i2 = (corner + 2) % 4;
            int i3 = (corner + 3) % 4;

            if ((corner & 1) == 1)
            {
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                        xy[i2].x = xy[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        xy[i2].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                        xy[i3].y = xy[i2].y;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }

                if (!invert)
                    xy[i3].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                else
                    xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
            }
            else
            {
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                        xy[i2].y = xy[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        xy[i2].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                        xy[i3].x = xy[i2].x;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }

                if (invert)
                    xy[i3].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                else
                    xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
            }
        }
    }
}

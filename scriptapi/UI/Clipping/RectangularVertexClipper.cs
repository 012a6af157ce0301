namespace TavixEngine.UI
{
    // A rect transform's rectangle in a canvas's space, where clip
    // rectangles are compared and handed to canvas renderers.
    internal class RectangularVertexClipper
    {
        readonly Vector3[] m_WorldCorners = new Vector3[4];
        readonly Vector3[] m_CanvasCorners = new Vector3[4];

        // From corners 0 and 2 (bottom-left, top-right). Without a canvas the
        // world corners serve, as a maskable graphic's canvasRect does, so
        // the mask and its targets still compare in one space.
        public Rect GetCanvasRect(RectTransform t, Canvas c)
        {
            t.GetWorldCorners(m_WorldCorners);
            if (c == null)
            {
                for (int i = 0; i < 4; ++i)
                    m_CanvasCorners[i] = m_WorldCorners[i];
            }
            else
            {
                Transform canvasTransform = c.transform;
                for (int i = 0; i < 4; ++i)
                    m_CanvasCorners[i] = canvasTransform.InverseTransformPoint(m_WorldCorners[i]);
            }
            return new Rect(m_CanvasCorners[0].x, m_CanvasCorners[0].y, m_CanvasCorners[2].x - m_CanvasCorners[0].x,
                            m_CanvasCorners[2].y - m_CanvasCorners[0].y);
        }
    }
}

using System;

namespace TavixEngine
{
    // The transform of UI elements: a rectangle placed by anchors (fractions
    // of the parent's rectangle), a pivot, an anchored position and a size
    // delta. The five layout vectors and the rectangle are native; the
    // derived operations are script code over them.
    public sealed partial class RectTransform : Transform
    {
        public delegate void ReapplyDrivenProperties(RectTransform driven);

        // Told when the engine asks layout code to drive the transform again
        // (the transform awakened or deactivated).
        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        static void SendReapplyDrivenProperties(RectTransform driven)
        {
            ReapplyDrivenProperties handlers = reapplyDrivenProperties;
            if (handlers != null)
                handlers(driven);
        }

        // The rectangle relative to the pivot, in the transform's own space.
        public Rect rect
        {
            get { Rect value = default(Rect); INTERNAL_get_rect(out value); return value; }
        }

        public Vector2 anchorMin
        {
            get { Vector2 value = default(Vector2); INTERNAL_get_anchorMin(out value); return value; }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        public Vector2 anchorMax
        {
            get { Vector2 value = default(Vector2); INTERNAL_get_anchorMax(out value); return value; }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        public Vector2 anchoredPosition
        {
            get { Vector2 value = default(Vector2); INTERNAL_get_anchoredPosition(out value); return value; }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        public Vector2 sizeDelta
        {
            get { Vector2 value = default(Vector2); INTERNAL_get_sizeDelta(out value); return value; }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        public Vector2 pivot
        {
            get { Vector2 value = default(Vector2); INTERNAL_get_pivot(out value); return value; }
            set { INTERNAL_set_pivot(ref value); }
        }

        // The lower-left corner relative to the lower-left anchor. Setting it
        // keeps the upper-right corner where it is. Each vector is read afresh
        // where the formula uses it: a setter may have moved it.
        public Vector2 offsetMin
        {
            get { return anchoredPosition - Vector2.Scale(sizeDelta, pivot); }
            set
            {
                Vector2 d = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
                sizeDelta = sizeDelta - d;
                anchoredPosition = anchoredPosition + Vector2.Scale(d, Vector2.one - pivot);
            }
        }

        // The upper-right corner relative to the upper-right anchor; setting
        // it keeps the lower-left corner where it is.
        public Vector2 offsetMax
        {
            get { return anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 d = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
                sizeDelta = sizeDelta + d;
                anchoredPosition = anchoredPosition + Vector2.Scale(d, pivot);
            }
        }

        public enum Edge
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3
        }

        public enum Axis
        {
            Horizontal = 0,
            Vertical = 1
        }

        // The four corners in the transform's own space, clockwise from the
        // lower left, into the first four elements.
        public void GetLocalCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError(ScriptApiTexts.LocalCornersArray);
                return;
            }
            Rect r = rect;
            float x0 = r.x;
            float y0 = r.y;
            float x1 = r.xMax;
            float y1 = r.yMax;
            fourCornersArray[0] = new Vector3(x0, y0, 0f);
            fourCornersArray[1] = new Vector3(x0, y1, 0f);
            fourCornersArray[2] = new Vector3(x1, y1, 0f);
            fourCornersArray[3] = new Vector3(x1, y0, 0f);
        }

        // The same corners in world space.
        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError(ScriptApiTexts.WorldCornersArray);
                return;
            }
            GetLocalCorners(fourCornersArray);
            Transform self = transform;
            for (int i = 0; i < 4; i++)
                fourCornersArray[i] = self.TransformPoint(fourCornersArray[i]);
        }

        // Anchors both ends of the axis to the edge, then places the
        // rectangle inset from it with the given size.
        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
        {
            int axis = (edge == Edge.Top || edge == Edge.Bottom) ? 1 : 0;
            bool farSide = edge == Edge.Right || edge == Edge.Top;
            float value = farSide ? 1f : 0f;

            Vector2 anchor = anchorMin;
            anchor[axis] = value;
            anchorMin = anchor;
            anchor = anchorMax;
            anchor[axis] = value;
            anchorMax = anchor;

            Vector2 delta = sizeDelta;
            delta[axis] = size;
            sizeDelta = delta;

            Vector2 position = anchoredPosition;
            position[axis] = farSide ? -inset - (1f - pivot[axis]) * size : pivot[axis] * size + inset;
            anchoredPosition = position;
        }

        // Makes the rectangle the size along the axis, keeping the anchors.
        public void SetSizeWithCurrentAnchors(Axis axis, float size)
        {
            int i = (int)axis;
            Vector2 delta = sizeDelta;
            delta[i] = size - GetParentSize()[i] * (anchorMax[i] - anchorMin[i]);
            sizeDelta = delta;
        }

        // The size of the parent's rectangle; (0, 0) under anything but a
        // live RectTransform.
        internal Vector2 GetParentSize()
        {
            RectTransform parentRect = parent as RectTransform;
            if (!parentRect)
                return Vector2.zero;
            return parentRect.rect.size;
        }
    }
}

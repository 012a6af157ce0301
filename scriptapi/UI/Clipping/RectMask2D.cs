using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Clips the maskable graphics below it to its rectangle without the
    // stencil: once a pass, between layout and the graphic rebuilds, it
    // intersects its rectangle with those of every enclosing rect mask (in
    // the nearest canvas's space), hands the result to the canvas renderers
    // of its targets and culls the targets that lie wholly outside.
    [ComponentMenuPath("UI/2D Rect Mask", 13)]
    [DependsOnComponent(typeof(RectTransform))]
    public class RectMask2D : UIBehaviour, IClipper, ICanvasRaycastFilter
    {
        [NonSerialized]
        readonly RectangularVertexClipper m_VertexClipper = new RectangularVertexClipper();

        [NonSerialized]
        RectTransform m_RectTransform;

        [NonSerialized]
        readonly List<IClippable> m_ClipTargets = new List<IClippable>();

        [NonSerialized]
        bool m_ShouldRecalculateClipRects;

        [NonSerialized]
        readonly List<RectMask2D> m_Clippers = new List<RectMask2D>();

        [NonSerialized]
        Rect m_LastClipRectCanvasSpace = new Rect();

        [NonSerialized]
        bool m_LastValidClipRect;

        protected RectMask2D()
        {
        }

        // The mask's rectangle in the space of its nearest canvas (world
        // space when no canvas is above).
        public Rect canvasRect
        {
            get { return m_VertexClipper.GetCanvasRect(rectTransform, NearestCanvas()); }
        }

        // The first canvas on the mask's object or above, objects that are
        // not active left out. Clipping asks every pass: while the mask is
        // active (so is every object above it) a walk of single lookups
        // answers without filling a list.
        Canvas NearestCanvas()
        {
            if (gameObject.activeInHierarchy)
            {
                for (Transform t = transform; t != null; t = t.parent)
                {
                    Canvas found = t.GetComponent<Canvas>();
                    if ((object)found != null)
                        return found;
                }
                return null;
            }
            Canvas c = null;
            List<Canvas> list = ListPool<Canvas>.Get();
            gameObject.GetComponentsInParent(false, list);
            if (list.Count > 0)
                c = list[0];
            ListPool<Canvas>.Release(list);
            return c;
        }

        public RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculateClipRects = true;
            ClipperRegistry.Register(this);
            MaskUtilities.Notify2DMaskStateChanged(this);
        }

        // The former targets find their new clipper (or none) and leave this
        // one through RemoveClippable, which switches their clipping off.
        protected override void OnDisable()
        {
            base.OnDisable();
            m_ClipTargets.Clear();
            m_Clippers.Clear();
            ClipperRegistry.Unregister(this);
            MaskUtilities.Notify2DMaskStateChanged(this);
        }

        // Raycasts reach the children only inside the rectangle.
        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return true;
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, sp, eventCamera);
        }

        public virtual void PerformClipping()
        {
            // The enclosing masks change only with the hierarchy.
            if (m_ShouldRecalculateClipRects)
            {
                MaskUtilities.GetRectMasksForClip(this, m_Clippers);
                m_ShouldRecalculateClipRects = false;
            }

            bool validRect;
            Rect clipRect = Clipping.FindCullAndClipWorldRect(m_Clippers, out validRect);
            if (clipRect != m_LastClipRectCanvasSpace)
            {
                for (int i = 0; i < m_ClipTargets.Count; ++i)
                    m_ClipTargets[i].SetClipRect(clipRect, validRect);
                m_LastClipRectCanvasSpace = clipRect;
                m_LastValidClipRect = validRect;
            }

            // Each target tests itself again only when its renderer moved.
            List<IClippable> targets = m_ClipTargets;
            Rect lastRect = m_LastClipRectCanvasSpace;
            bool lastValid = m_LastValidClipRect;
            for (int i = 0; i < targets.Count; ++i)
                targets[i].Cull(lastRect, lastValid);
        }

        // A target joining (again) gets the current state at once.
        public void AddClippable(IClippable clippable)
        {
            if (clippable == null)
                return;
            if (!m_ClipTargets.Contains(clippable))
                m_ClipTargets.Add(clippable);
            clippable.SetClipRect(m_LastClipRectCanvasSpace, m_LastValidClipRect);
            clippable.Cull(m_LastClipRectCanvasSpace, m_LastValidClipRect);
        }

        // The cull state stays as it was; the target's clipping goes off.
        public void RemoveClippable(IClippable clippable)
        {
            if (clippable == null)
                return;
            clippable.SetClipRect(new Rect(), false);
            m_ClipTargets.Remove(clippable);
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculateClipRects = true;
        }

        protected override void OnCanvasHierarchyChanged()
        {
            base.OnCanvasHierarchyChanged();
            m_ShouldRecalculateClipRects = true;
        }
    }
}

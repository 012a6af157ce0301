using System;
using TavixEngine.Events;
using TavixEngine.Rendering;

namespace TavixEngine.UI
{
    // A graphic that stencil masks and rectangular clippers above it can
    // restrict: it tests the stencil bits of every mask above it, and a
    // clipper hands it a clip rectangle and a cull decision. Images, raw
    // images and texts derive from it.
    public abstract class MaskableGraphic : Graphic, IClippable, IMaskable, IMaterialModifier
    {
        [Serializable]
        public class CullStateChangedEvent : TavixEvent<bool>
        {
        }

        [NonSerialized]
        protected bool m_ShouldRecalculateStencil = true;

        [NonSerialized]
        protected Material m_MaskMaterial;

        // The rect mask that clips the graphic, null when none does.
        [NonSerialized]
        RectMask2D m_ParentMask;

        [SerializeField]
        bool m_Maskable = true;

        [SerializeField]
        CullStateChangedEvent m_OnCullStateChanged = new CullStateChangedEvent();

        // The stencil depth last worked out: the number of active masks above.
        [NonSerialized]
        protected int m_StencilValue;

        [NonSerialized]
        readonly Vector3[] m_Corners = new Vector3[4];

        protected MaskableGraphic()
        {
        }

        // Off: no stencil test and no clipping parent.
        public bool maskable
        {
            get { return m_Maskable; }
            set
            {
                if (value == m_Maskable)
                    return;
                m_Maskable = value;
                m_ShouldRecalculateStencil = true;
                SetMaterialDirty();
            }
        }

        public CullStateChangedEvent onCullStateChanged
        {
            get { return m_OnCullStateChanged; }
            set { m_OnCullStateChanged = value; }
        }

        // The base material with a stencil test that passes only where every
        // mask above has drawn; unchanged without masks above, and for a
        // graphic whose own mask writes its stencil instead.
        public virtual Material GetModifiedMaterial(Material baseMaterial)
        {
            if (m_ShouldRecalculateStencil)
            {
                Transform rootCanvas = MaskUtilities.FindRootSortOverrideCanvas(transform);
                m_StencilValue = maskable ? MaskUtilities.GetStencilDepth(transform, rootCanvas) : 0;
                m_ShouldRecalculateStencil = false;
            }

            Material toUse = baseMaterial;
            if (m_StencilValue > 0 && !HasActiveMask())
            {
                int stencilBits = (1 << m_StencilValue) - 1;
                toUse = StencilMaterial.Add(baseMaterial, stencilBits, StencilOp.Keep, CompareFunction.Equal,
                                            ColorWriteMask.All, stencilBits, 0);
            }
            // The copy in use is always the one held, so leaving every mask
            // gives the last one back at once.
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = toUse != baseMaterial ? toUse : null;
            return toUse;
        }

        // A mask on the graphic's own object draws it as the stencil writer;
        // a switched-off one leaves it an ordinary masked graphic.
        bool HasActiveMask()
        {
            Mask mask = GetComponent<Mask>();
            return mask != null && mask.IsActive();
        }

        // Culls the graphic when it lies wholly outside the clip rectangle
        // (touching is outside) or there is no valid rectangle. Only a
        // renderer that moved since it was last culled is tested again.
        public virtual void Cull(Rect clipRect, bool validRect)
        {
            if (!canvasRenderer.hasMoved)
                return;
            bool cull = !validRect || !clipRect.Overlaps(canvasRect, true);
            bool cullingChanged = canvasRenderer.cull != cull;
            canvasRenderer.cull = cull;
            if (cullingChanged)
            {
                m_OnCullStateChanged.Invoke(cull);
                SetVerticesDirty();
            }
        }

        public virtual void SetClipRect(Rect clipRect, bool validRect)
        {
            if (validRect)
                canvasRenderer.EnableRectClipping(clipRect);
            else
                canvasRenderer.DisableRectClipping();
        }

        public virtual void RecalculateClipping()
        {
            UpdateClipParent();
        }

        public virtual void RecalculateMasking()
        {
            m_ShouldRecalculateStencil = true;
            SetMaterialDirty();
        }

        // The rectangle in the canvas's space (world space without a canvas).
        Rect canvasRect
        {
            get
            {
                rectTransform.GetWorldCorners(m_Corners);
                Canvas c = canvas;
                if (c != null)
                {
                    Transform canvasTransform = c.transform;
                    for (int i = 0; i < 4; ++i)
                        m_Corners[i] = canvasTransform.InverseTransformPoint(m_Corners[i]);
                }
                return new Rect(m_Corners[0].x, m_Corners[0].y, m_Corners[2].x - m_Corners[0].x,
                                m_Corners[2].y - m_Corners[0].y);
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
            NotifyMaskedBelow();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            m_ShouldRecalculateStencil = true;
            SetMaterialDirty();
            UpdateClipParent();
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = null;
            NotifyMaskedBelow();
        }

        // A mask writes the stencil only while its graphic draws, so the
        // graphics below it count its level only then: they must work out
        // their stencil state again when this graphic comes or goes, or they
        // would test a bit nobody writes and vanish.
        void NotifyMaskedBelow()
        {
            if (gameObject == null)
                return;
            Mask mask = GetComponent<Mask>();
            if (mask != null && mask.IsActive())
                MaskUtilities.NotifyStencilStateChanged(mask);
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
        }

        protected override void OnCanvasHierarchyChanged()
        {
            base.OnCanvasHierarchyChanged();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
        }

        // Joins the rect mask that clips the graphic now (none while it is
        // not maskable or not active), leaving the previous one, which
        // switches its clipping off.
        void UpdateClipParent()
        {
            RectMask2D newParent = (maskable && IsActive()) ? MaskUtilities.GetRectMaskForClippable(this) : null;
            if (newParent != m_ParentMask && m_ParentMask != null)
                m_ParentMask.RemoveClippable(this);
            if (newParent != null)
                newParent.AddClippable(this);
            m_ParentMask = newParent;
        }
    }
}

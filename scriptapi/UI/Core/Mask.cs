using System;
using TavixEngine.Rendering;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Turns the graphic on its game object into a stencil writer: drawn, it
    // sets its nesting level's stencil bit under its shape; after its
    // children its canvas renderer draws it again with the unmask material,
    // which clears the bit. The maskable graphics below test the bits, so
    // they show only inside every mask above them. Each nesting level owns
    // one of the stencil's 8 bits.
    [ComponentMenuPath("UI/Mask", 13)]
    public class Mask : UIBehaviour, ICanvasRaycastFilter, IMaterialModifier
    {
        const int kMaxStencilDepth = 8;
        const string kTooDeep =
            "A stencil mask can be nested at most 8 deep; this mask is nested deeper and draws unmasked.";

        [NonSerialized]
        RectTransform m_RectTransform;

        [FormerlySerializedAs("m_ShowGraphic")]
        [SerializeField]
        bool m_ShowMaskGraphic = true;

        [NonSerialized]
        Graphic m_Graphic;

        [NonSerialized]
        Material m_MaskMaterial;

        [NonSerialized]
        Material m_UnmaskMaterial;

        protected Mask()
        {
        }

        public RectTransform rectTransform
        {
            get
            {
                if (m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public Graphic graphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        // Off: the graphic still writes the stencil but no colour.
        public bool showMaskGraphic
        {
            get { return m_ShowMaskGraphic; }
            set
            {
                if (m_ShowMaskGraphic == value)
                    return;
                m_ShowMaskGraphic = value;
                if (graphic != null)
                    graphic.SetMaterialDirty();
            }
        }

        [Obsolete("use Mask.enabled instead", true)]
        public virtual bool MaskEnabled()
        {
            throw new NotSupportedException();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (graphic != null)
            {
                graphic.canvasRenderer.hasPopInstruction = true;
                graphic.SetMaterialDirty();
            }
            MaskUtilities.NotifyStencilStateChanged(this);
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            if (graphic != null)
            {
                graphic.SetMaterialDirty();
                graphic.canvasRenderer.hasPopInstruction = false;
                graphic.canvasRenderer.popMaterialCount = 0;
            }
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = null;
            StencilMaterial.Remove(m_UnmaskMaterial);
            m_UnmaskMaterial = null;
            MaskUtilities.NotifyStencilStateChanged(this);
        }

        // An active mask lets raycasts reach what is below it only inside
        // its rectangle.
        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return true;
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, sp, eventCamera);
        }

        // The graphic's material with this level's stencil write; the unmask
        // material goes to the canvas renderer's pop entry.
        public virtual Material GetModifiedMaterial(Material baseMaterial)
        {
            // A switched-off mask masks nothing: the graphic renders with its
            // own material, and no copy is taken that only the next
            // OnDisable would give back.
            if (!IsActive() || graphic == null)
                return baseMaterial;

            Transform rootSortCanvas = MaskUtilities.FindRootSortOverrideCanvas(transform);
            int stencilDepth = MaskUtilities.GetStencilDepth(transform, rootSortCanvas);
            if (stencilDepth >= kMaxStencilDepth)
            {
                Debug.LogError(kTooDeep, gameObject);
                return baseMaterial;
            }

            int desiredStencilBit = 1 << stencilDepth;
            ColorWriteMask colorMask = m_ShowMaskGraphic ? ColorWriteMask.All : 0;
            Material maskMaterial;
            Material unmaskMaterial;
            if (stencilDepth == 0)
            {
                maskMaterial = StencilMaterial.Add(baseMaterial, 1, StencilOp.Replace, CompareFunction.Always,
                                                   colorMask);
                unmaskMaterial = StencilMaterial.Add(baseMaterial, 1, StencilOp.Zero, CompareFunction.Always, 0);
            }
            else
            {
                // Passes only inside every outer mask (the lower bits all
                // set) and adds this level's bit; the unmask pass, under the
                // same test, clears it again.
                int lowerBits = desiredStencilBit - 1;
                int bits = desiredStencilBit | lowerBits;
                maskMaterial = StencilMaterial.Add(baseMaterial, bits, StencilOp.Replace, CompareFunction.Equal,
                                                   colorMask, lowerBits, bits);
                graphic.canvasRenderer.hasPopInstruction = true;
                unmaskMaterial = StencilMaterial.Add(baseMaterial, lowerBits, StencilOp.Replace,
                                                     CompareFunction.Equal, 0, lowerBits, bits);
            }

            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = maskMaterial;
            StencilMaterial.Remove(m_UnmaskMaterial);
            m_UnmaskMaterial = unmaskMaterial;

            graphic.canvasRenderer.popMaterialCount = 1;
            graphic.canvasRenderer.SetPopMaterial(m_UnmaskMaterial, 0);
            return m_MaskMaterial;
        }
    }
}

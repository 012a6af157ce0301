using System;
using System.Collections.Generic;
using TavixEngine.Events;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The base of every UI element that draws. It keeps the colour, the
    // material and the raycast switch, turns every change into a layout,
    // vertices or material request that queues it once in the canvas update
    // registry, and in the registry's PreRender phase rebuilds what was asked
    // and hands it to its canvas renderer.
    //
    // One work mesh and one VertexHelper serve every graphic: rebuilds run
    // one at a time on the main thread, and a graphic's geometry lives only
    // from its rebuild to the copy the canvas renderer makes of it.
    [DependsOnComponent(typeof(CanvasRenderer))]
    [DependsOnComponent(typeof(RectTransform))]
    public abstract class Graphic : UIBehaviour, ICanvasElement
    {
        protected static Material s_DefaultUI = null;
        protected static Texture2D s_WhiteTexture = null;

        [FormerlySerializedAs("m_Mat")]
        [SerializeField]
        protected Material m_Material;

        [SerializeField]
        Color m_Color = Color.white;

        [SerializeField]
        bool m_RaycastTarget = true;

        [NonSerialized]
        RectTransform m_RectTransform;

        [NonSerialized]
        CanvasRenderer m_CanvasRenderer;

        [NonSerialized]
        Canvas m_Canvas;

        [NonSerialized]
        bool m_VertsDirty;

        [NonSerialized]
        bool m_MaterialDirty;

        [NonSerialized]
        protected TavixAction m_OnDirtyLayoutCallback;

        [NonSerialized]
        protected TavixAction m_OnDirtyVertsCallback;

        [NonSerialized]
        protected TavixAction m_OnDirtyMaterialCallback;

        [NonSerialized]
        protected static Mesh s_Mesh;

        [NonSerialized]
        static readonly VertexHelper s_VertexHelper = new VertexHelper();

        [NonSerialized]
        readonly TweenRunner<ColorTween> m_ColorTweenRunner;

        protected bool useLegacyMeshGeneration { get; set; }

        protected Graphic()
        {
            m_ColorTweenRunner = new TweenRunner<ColorTween>();
            m_ColorTweenRunner.Init(this);
            useLegacyMeshGeneration = true;
        }

        public static Material defaultGraphicMaterial
        {
            get
            {
                if (s_DefaultUI == null)
                    s_DefaultUI = Canvas.GetDefaultCanvasMaterial();
                return s_DefaultUI;
            }
        }

        public Color color
        {
            get { return m_Color; }
            set
            {
                if (PropertySetter.SetColor(ref m_Color, value))
                    SetVerticesDirty();
            }
        }

        public bool raycastTarget
        {
            get { return m_RaycastTarget; }
            set { m_RaycastTarget = value; }
        }

        // The canvas renderer's place in its canvas's drawing order (greater
        // is on top); -1 while no canvas draws it.
        public int depth
        {
            get { return canvasRenderer.absoluteDepth; }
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

        public Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    CacheCanvas();
                return m_Canvas;
            }
        }

        public CanvasRenderer canvasRenderer
        {
            get
            {
                if (m_CanvasRenderer == null)
                    m_CanvasRenderer = GetComponent<CanvasRenderer>();
                return m_CanvasRenderer;
            }
        }

        protected static Mesh workerMesh
        {
            get
            {
                if (s_Mesh == null)
                {
                    s_Mesh = new Mesh();
                    s_Mesh.name = "UI Graphic Work Mesh";
                    s_Mesh.hideFlags = HideFlags.HiddenAndNotSaved;
                }
                return s_Mesh;
            }
        }

        // ---- Requests ----

        public virtual void SetAllDirty()
        {
            SetLayoutDirty();
            SetVerticesDirty();
            SetMaterialDirty();
        }

        public virtual void SetLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            if (m_OnDirtyLayoutCallback != null)
                m_OnDirtyLayoutCallback();
        }

        public virtual void SetVerticesDirty()
        {
            if (!IsActive())
                return;
            m_VertsDirty = true;
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(this);
            if (m_OnDirtyVertsCallback != null)
                m_OnDirtyVertsCallback();
        }

        public virtual void SetMaterialDirty()
        {
            if (!IsActive())
                return;
            m_MaterialDirty = true;
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(this);
            if (m_OnDirtyMaterialCallback != null)
                m_OnDirtyMaterialCallback();
        }

        // ---- Material and texture ----

        public virtual Material defaultMaterial
        {
            get { return defaultGraphicMaterial; }
        }

        // The chosen material, or the default one while none is (or it was
        // destroyed).
        public virtual Material material
        {
            get { return m_Material != null ? m_Material : defaultMaterial; }
            set
            {
                if (m_Material == value)
                    return;
                m_Material = value;
                SetMaterialDirty();
            }
        }

        // The material after every material modifier on the game object, in
        // component order, each given the previous one's result.
        public virtual Material materialForRendering
        {
            get
            {
                List<Component> components = ListPool<Component>.Get();
                GetComponents(typeof(IMaterialModifier), components);
                Material currentMat = material;
                for (int i = 0; i < components.Count; i++)
                    currentMat = ((IMaterialModifier)components[i]).GetModifiedMaterial(currentMat);
                ListPool<Component>.Release(components);
                return currentMat;
            }
        }

        public virtual Texture mainTexture
        {
            get { return s_WhiteTexture; }
        }

        // ---- Rebuild ----

        // A culled renderer is not drawn: its pending work waits, flags set,
        // for the rebuild asked when it is shown again.
        public virtual void Rebuild(CanvasUpdate update)
        {
            if (canvasRenderer.cull)
                return;
            if (update != CanvasUpdate.PreRender)
                return;
            if (m_VertsDirty)
            {
                UpdateGeometry();
                m_VertsDirty = false;
            }
            if (m_MaterialDirty)
            {
                UpdateMaterial();
                m_MaterialDirty = false;
            }
        }

        public virtual void LayoutComplete()
        {
        }

        public virtual void GraphicUpdateComplete()
        {
        }

        protected virtual void UpdateMaterial()
        {
            if (!IsActive())
                return;
            canvasRenderer.materialCount = 1;
            canvasRenderer.SetMaterial(materialForRendering, 0);
            canvasRenderer.SetTexture(mainTexture);
        }

        protected virtual void UpdateGeometry()
        {
            if (useLegacyMeshGeneration)
                DoLegacyMeshGeneration();
            else
                DoMeshGeneration();
        }

        bool HasDrawableRect()
        {
            RectTransform rt = rectTransform;
            if (rt == null)
                return false;
            Rect r = rt.rect;
            return r.width >= 0f && r.height >= 0f;
        }

        void DoMeshGeneration()
        {
            if (HasDrawableRect())
                OnPopulateMesh(s_VertexHelper);
            else
                s_VertexHelper.Clear();  // a negative rectangle draws nothing

            List<Component> components = ListPool<Component>.Get();
            GetComponents(typeof(IMeshModifier), components);
            for (int i = 0; i < components.Count; i++)
                ((IMeshModifier)components[i]).ModifyMesh(s_VertexHelper);
            ListPool<Component>.Release(components);

            if (DrawsNothing(s_VertexHelper))
                s_VertexHelper.Clear();
            s_VertexHelper.FillMesh(workerMesh);
            canvasRenderer.SetMesh(workerMesh);
        }

        // Fully transparent vertices under the default material (whose
        // shader scales by the vertex alpha and blends by it) leave every
        // pixel as it was, so the renderer gets no geometry and the canvas
        // sends no draw: a full-screen fade layer kept at alpha 0 otherwise
        // costs a full-screen blend each frame. A material of the graphic's
        // own, or a material modifier besides its own stencil read (a mask,
        // whose stencil write its children need), keeps the draw. Raycasts
        // and layout read the rectangle, never the mesh, so they are alike.
        bool DrawsNothing(VertexHelper vh)
        {
            if (m_Material != null || !vh.AllVerticesTransparent())
                return false;
            List<Component> components = ListPool<Component>.Get();
            GetComponents(typeof(IMaterialModifier), components);
            bool othersModify = false;
            for (int i = 0; i < components.Count; i++)
                othersModify |= components[i] != this;
            ListPool<Component>.Release(components);
            return !othersModify;
        }

#pragma warning disable 618
        void DoLegacyMeshGeneration()
        {
            if (HasDrawableRect())
                OnPopulateMesh(workerMesh);
            else
                workerMesh.Clear();

            List<Component> components = ListPool<Component>.Get();
            GetComponents(typeof(IMeshModifier), components);
            for (int i = 0; i < components.Count; i++)
                ((IMeshModifier)components[i]).ModifyMesh(workerMesh);
            ListPool<Component>.Release(components);

            canvasRenderer.SetMesh(workerMesh);
        }
#pragma warning restore 618

        [Obsolete("Use OnPopulateMesh instead.", true)]
        protected virtual void OnFillVBO(List<UIVertex> vbo)
        {
        }

        [Obsolete("Use OnPopulateMesh(VertexHelper vh) instead.", false)]
        protected virtual void OnPopulateMesh(Mesh m)
        {
            OnPopulateMesh(s_VertexHelper);
            s_VertexHelper.FillMesh(m);
        }

        // The rectangle as one quad in the graphic's colour, corners
        // bottom-left, top-left, top-right, bottom-right.
        protected virtual void OnPopulateMesh(VertexHelper vh)
        {
            Rect r = GetPixelAdjustedRect();
            float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            Color32 color32 = m_Color;
            vh.Clear();
            vh.AddVert(new Vector3(x0, y0), color32, new Vector2(0f, 0f));
            vh.AddVert(new Vector3(x0, y1), color32, new Vector2(0f, 1f));
            vh.AddVert(new Vector3(x1, y1), color32, new Vector2(1f, 1f));
            vh.AddVert(new Vector3(x1, y0), color32, new Vector2(1f, 0f));
            vh.AddTriangle(0, 1, 2);
            vh.AddTriangle(2, 3, 0);
        }

        public virtual void SetNativeSize()
        {
        }

        // ---- Canvas and messages ----

        // The nearest active and enabled canvas of the game object or its
        // ancestors; the previous one stays while all of them are disabled.
        void CacheCanvas()
        {
            List<Canvas> list = ListPool<Canvas>.Get();
            gameObject.GetComponentsInParent(false, list);
            if (list.Count > 0)
            {
                for (int i = 0; i < list.Count; ++i)
                {
                    if (list[i].isActiveAndEnabled)
                    {
                        m_Canvas = list[i];
                        break;
                    }
                }
            }
            else
            {
                m_Canvas = null;
            }
            ListPool<Canvas>.Release(list);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            CacheCanvas();
            GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            if (s_WhiteTexture == null)
                s_WhiteTexture = Texture2D.whiteTexture;
            SetAllDirty();
        }

        protected override void OnDisable()
        {
            GraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(this);
            if (canvasRenderer != null)
                canvasRenderer.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            // During layout only the vertices follow: a layout request now
            // would ask for the pass that is running.
            if (CanvasUpdateRegistry.IsRebuildingLayout())
            {
                SetVerticesDirty();
            }
            else
            {
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        protected override void OnBeforeTransformParentChanged()
        {
            GraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            if (!IsActive())
                return;
            CacheCanvas();
            GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            SetAllDirty();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            SetAllDirty();
        }

        protected override void OnCanvasHierarchyChanged()
        {
            Canvas currentCanvas = m_Canvas;
            CacheCanvas();
            if (currentCanvas != m_Canvas)
            {
                GraphicRegistry.UnregisterGraphicForCanvas(currentCanvas, this);
                GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            }
        }

        // ---- Pixel snapping ----

        public Vector2 PixelAdjustPoint(Vector2 point)
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return point;
            return RectTransformUtility.PixelAdjustPoint(point, transform, c);
        }

        public Rect GetPixelAdjustedRect()
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return rectTransform.rect;
            return RectTransformUtility.PixelAdjustRect(rectTransform, c);
        }

        // ---- Raycast ----

        // Every raycast filter on the graphic's object and its ancestors must
        // accept the point, except canvas groups above the first group that
        // ignores its parents (that one still counts).
        public virtual bool Raycast(Vector2 sp, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return false;
            Transform t = transform;
            List<Component> components = ListPool<Component>.Get();
            bool ignoreParentGroups = false;
            bool valid = true;
            while (t != null && valid)
            {
                t.GetComponents(components);
                for (int i = 0; i < components.Count; i++)
                {
                    ICanvasRaycastFilter filter = components[i] as ICanvasRaycastFilter;
                    if (filter == null)
                        continue;
                    CanvasGroup group = components[i] as CanvasGroup;
                    if ((object)group != null)
                    {
                        if (ignoreParentGroups)
                            continue;
                        ignoreParentGroups = group.ignoreParentGroups;
                    }
                    if (!filter.IsRaycastLocationValid(sp, eventCamera))
                    {
                        valid = false;
                        break;
                    }
                }
                t = t.parent;
            }
            ListPool<Component>.Release(components);
            return valid;
        }

        // ---- Cross-fades ----

        // Animates the canvas renderer's colour, which multiplies the vertex
        // colours when the canvas batches: the graphic's own colour stays and
        // nothing is rebuilt.
        public virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
        }

        public virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                                           bool useRGB)
        {
            if (canvasRenderer == null || (!useRGB && !useAlpha))
                return;
            Color currentColor = canvasRenderer.GetColor();
            if (currentColor.r == targetColor.r && currentColor.g == targetColor.g && currentColor.b == targetColor.b &&
                currentColor.a == targetColor.a)
                return;

            ColorTweenMode mode = (useRGB && useAlpha) ? ColorTweenMode.All
                                  : (useRGB ? ColorTweenMode.RGB : ColorTweenMode.Alpha);
            var colorTween = new ColorTween
            {
                duration = duration,
                startColor = currentColor,
                targetColor = targetColor
            };
            colorTween.AddOnChangedCallback(canvasRenderer.SetColor);
            colorTween.ignoreTimeScale = ignoreTimeScale;
            colorTween.tweenMode = mode;
            m_ColorTweenRunner.StartTween(colorTween);
        }

        static Color CreateColorFromAlpha(float alpha)
        {
            Color alphaColor = Color.black;
            alphaColor.a = alpha;
            return alphaColor;
        }

        public virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
        {
            CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
        }

        // ---- Listeners of the requests ----

        public void RegisterDirtyLayoutCallback(TavixAction action)
        {
            m_OnDirtyLayoutCallback += action;
        }

        public void UnregisterDirtyLayoutCallback(TavixAction action)
        {
            m_OnDirtyLayoutCallback -= action;
        }

        public void RegisterDirtyVerticesCallback(TavixAction action)
        {
            m_OnDirtyVertsCallback += action;
        }

        public void UnregisterDirtyVerticesCallback(TavixAction action)
        {
            m_OnDirtyVertsCallback -= action;
        }

        public void RegisterDirtyMaterialCallback(TavixAction action)
        {
            m_OnDirtyMaterialCallback += action;
        }

        public void UnregisterDirtyMaterialCallback(TavixAction action)
        {
            m_OnDirtyMaterialCallback -= action;
        }
    }
}

namespace TavixEngine.UI
{
    // Sets the scale factor of the root canvas on its object (how many screen
    // pixels one canvas unit covers) and its reference pixels per unit (how
    // sprites map onto canvas units) once a frame, from the screen and its
    // settings. A canvas in world space takes the dynamic pixels per unit
    // whatever the mode. Values are written only when they differ from the
    // last ones this scaler wrote, so the canvas is not told of a change (and
    // its children not laid out again) every frame; disabled, it puts the
    // canvas back to 1 and 100.
    [ComponentMenuPath("Layout/Canvas Scaler", 101)]
    public class CanvasScaler : UIBehaviour
    {
        public enum ScaleMode
        {
            ConstantPixelSize = 0,
            ScaleWithScreenSize = 1,
            ConstantPhysicalSize = 2
        }

        public enum ScreenMatchMode
        {
            MatchWidthOrHeight = 0,
            Expand = 1,
            Shrink = 2
        }

        public enum Unit
        {
            Centimeters = 0,
            Millimeters = 1,
            Inches = 2,
            Points = 3,
            Picas = 4
        }

        // Width and height are blended in powers of two, so that a weight of
        // 0.5 gives the geometric mean of the two ratios.
        const float kLogBase = 2f;

        [FieldTooltip("Determines how UI elements in the Canvas are scaled.")]
        [SerializeField]
        protected ScaleMode m_UiScaleMode = ScaleMode.ConstantPixelSize;

        [FieldTooltip("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.")]
        [SerializeField]
        protected float m_ReferencePixelsPerUnit = 100f;

        [FieldTooltip("Scales all UI elements in the Canvas by this factor.")]
        [SerializeField]
        protected float m_ScaleFactor = 1f;

        [FieldTooltip("The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode.")]
        [SerializeField]
        protected Vector2 m_ReferenceResolution = new Vector2(800f, 600f);

        [FieldTooltip("A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.")]
        [SerializeField]
        protected ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode.MatchWidthOrHeight;

        [FieldTooltip("Determines if the scaling is using the width or height as reference, or a mix in between.")]
        [ValueRange(0f, 1f)]
        [SerializeField]
        protected float m_MatchWidthOrHeight = 0f;

        [FieldTooltip("The physical unit to specify positions and sizes in.")]
        [SerializeField]
        protected Unit m_PhysicalUnit = Unit.Points;

        [FieldTooltip("The DPI to assume if the screen DPI is not known.")]
        [SerializeField]
        protected float m_FallbackScreenDPI = 96f;

        [FieldTooltip("The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting.")]
        [SerializeField]
        protected float m_DefaultSpriteDPI = 96f;

        [FieldTooltip("The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.")]
        [SerializeField]
        protected float m_DynamicPixelsPerUnit = 1f;

        [System.NonSerialized]
        Canvas m_Canvas;

        [System.NonSerialized]
        float m_PrevScaleFactor = 1f;

        [System.NonSerialized]
        float m_PrevReferencePixelsPerUnit = 100f;

        // A value that is not finite is logged once until a finite one is
        // written again, not every frame.
        [System.NonSerialized]
        bool m_ReportedUnusableValue;

        // What the last screen-size pass read and what it left behind. The
        // scale depends on the screen only through its ratios to the
        // reference resolution: a pass with the same ratios and settings
        // that finds the written values and the report flag as that pass
        // left them would compute the same scale and change nothing, so it
        // stops before the logarithms. A pass that changed anything is not
        // trusted to be settled: only the one after it, changing nothing, is
        // kept. Floats compare with ==, so a value that is not a number never
        // matches (its pass runs every frame); a ratio of 0 never matches
        // either, since its sign would decide the sign of the scale written.
        [System.NonSerialized]
        bool m_ScreenPassSettled;
        // The screen's size as Handle read it, while it runs.
        bool m_HasFrameScreen;
        int m_FrameScreenWidth;
        int m_FrameScreenHeight;

        [System.NonSerialized]
        float m_SettledWidthRatio;

        [System.NonSerialized]
        float m_SettledHeightRatio;

        [System.NonSerialized]
        ScreenMatchMode m_SettledScreenMatchMode;

        [System.NonSerialized]
        float m_SettledMatchWidthOrHeight;

        [System.NonSerialized]
        float m_SettledReferencePixelsPerUnit;

        [System.NonSerialized]
        float m_SettledScaleFactor;

        [System.NonSerialized]
        float m_SettledWrittenPixelsPerUnit;

        [System.NonSerialized]
        bool m_SettledReportedUnusableValue;

        protected CanvasScaler()
        {
        }

        public ScaleMode uiScaleMode
        {
            get { return m_UiScaleMode; }
            set { m_UiScaleMode = value; }
        }

        public float referencePixelsPerUnit
        {
            get { return m_ReferencePixelsPerUnit; }
            set { m_ReferencePixelsPerUnit = value; }
        }

        public float scaleFactor
        {
            get { return m_ScaleFactor; }
            set { m_ScaleFactor = value; }
        }

        // Each component is kept at least 0.00001 away from 0, keeping its
        // sign (0 counts as positive): the ratios divide by it.
        public Vector2 referenceResolution
        {
            get { return m_ReferenceResolution; }
            set
            {
                m_ReferenceResolution = value;
                const float kMin = 0.00001f;
                if (m_ReferenceResolution.x > -kMin && m_ReferenceResolution.x < kMin)
                    m_ReferenceResolution.x = Mathf.Sign(m_ReferenceResolution.x) * kMin;
                if (m_ReferenceResolution.y > -kMin && m_ReferenceResolution.y < kMin)
                    m_ReferenceResolution.y = Mathf.Sign(m_ReferenceResolution.y) * kMin;
            }
        }

        public ScreenMatchMode screenMatchMode
        {
            get { return m_ScreenMatchMode; }
            set { m_ScreenMatchMode = value; }
        }

        public float matchWidthOrHeight
        {
            get { return m_MatchWidthOrHeight; }
            set { m_MatchWidthOrHeight = value; }
        }

        public Unit physicalUnit
        {
            get { return m_PhysicalUnit; }
            set { m_PhysicalUnit = value; }
        }

        public float fallbackScreenDPI
        {
            get { return m_FallbackScreenDPI; }
            set { m_FallbackScreenDPI = value; }
        }

        public float defaultSpriteDPI
        {
            get { return m_DefaultSpriteDPI; }
            set { m_DefaultSpriteDPI = value; }
        }

        public float dynamicPixelsPerUnit
        {
            get { return m_DynamicPixelsPerUnit; }
            set { m_DynamicPixelsPerUnit = value; }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = GetComponent<Canvas>();
            Handle();
        }

        protected override void OnDisable()
        {
            SetScaleFactor(1f);
            SetReferencePixelsPerUnit(100f);
            base.OnDisable();
        }

        protected virtual void Update()
        {
            Handle();
        }

        // Only a root canvas is scaled: a nested one follows its root.
        protected virtual void Handle()
        {
            if (m_Canvas == null)
                return;
            // The canvas's root flag and render mode and the screen's size in
            // one call into the engine (four calls were most of a frame).
            int renderMode, screenWidth, screenHeight;
            if (!Canvas.GetScalerInputs(m_Canvas, out renderMode, out screenWidth, out screenHeight))
                return;
            if ((RenderMode)renderMode == RenderMode.WorldSpace)
            {
                HandleWorldCanvas();
                return;
            }
            m_FrameScreenWidth = screenWidth;
            m_FrameScreenHeight = screenHeight;
            m_HasFrameScreen = true;
            try
            {
                switch (m_UiScaleMode)
                {
                    case ScaleMode.ConstantPixelSize:
                        HandleConstantPixelSize();
                        break;
                    case ScaleMode.ScaleWithScreenSize:
                        HandleScaleWithScreenSize();
                        break;
                    case ScaleMode.ConstantPhysicalSize:
                        HandleConstantPhysicalSize();
                        break;
                }
            }
            finally
            {
                m_HasFrameScreen = false;
            }
        }

        protected virtual void HandleWorldCanvas()
        {
            SetScaleFactor(m_DynamicPixelsPerUnit);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void HandleConstantPixelSize()
        {
            SetScaleFactor(m_ScaleFactor);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void HandleScaleWithScreenSize()
        {
            // Each screen value is a call into the engine: read once, or
            // taken from the frame's inputs when Handle has them.
            float widthRatio = (m_HasFrameScreen ? m_FrameScreenWidth : Screen.width) / m_ReferenceResolution.x;
            float heightRatio = (m_HasFrameScreen ? m_FrameScreenHeight : Screen.height) / m_ReferenceResolution.y;
            if (m_ScreenPassSettled && widthRatio == m_SettledWidthRatio && heightRatio == m_SettledHeightRatio &&
                widthRatio != 0f && heightRatio != 0f && m_ScreenMatchMode == m_SettledScreenMatchMode &&
                m_MatchWidthOrHeight == m_SettledMatchWidthOrHeight &&
                m_ReferencePixelsPerUnit == m_SettledReferencePixelsPerUnit &&
                m_PrevScaleFactor == m_SettledScaleFactor &&
                m_PrevReferencePixelsPerUnit == m_SettledWrittenPixelsPerUnit &&
                m_ReportedUnusableValue == m_SettledReportedUnusableValue)
                return;

            float scale = 0f;
            switch (m_ScreenMatchMode)
            {
                case ScreenMatchMode.MatchWidthOrHeight:
                {
                    float logWidth = (float)(System.Math.Log(widthRatio) / System.Math.Log(kLogBase));
                    float logHeight = (float)(System.Math.Log(heightRatio) / System.Math.Log(kLogBase));
                    float logWeightedAverage = Mathf.Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
                    scale = Mathf.Pow(kLogBase, logWeightedAverage);
                    break;
                }
                case ScreenMatchMode.Expand:
                    scale = Mathf.Min(widthRatio, heightRatio);
                    break;
                case ScreenMatchMode.Shrink:
                    scale = Mathf.Max(widthRatio, heightRatio);
                    break;
            }
            float writtenScaleFactor = m_PrevScaleFactor;
            float writtenPixelsPerUnit = m_PrevReferencePixelsPerUnit;
            bool reportedUnusableValue = m_ReportedUnusableValue;
            SetScaleFactor(scale);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);

            // Settled when this pass, with a canvas to write to, changed
            // nothing that the test compares.
            m_ScreenPassSettled = m_Canvas != null && writtenScaleFactor == m_PrevScaleFactor &&
                                  writtenPixelsPerUnit == m_PrevReferencePixelsPerUnit &&
                                  reportedUnusableValue == m_ReportedUnusableValue;
            m_SettledWidthRatio = widthRatio;
            m_SettledHeightRatio = heightRatio;
            m_SettledScreenMatchMode = m_ScreenMatchMode;
            m_SettledMatchWidthOrHeight = m_MatchWidthOrHeight;
            m_SettledReferencePixelsPerUnit = m_ReferencePixelsPerUnit;
            m_SettledScaleFactor = m_PrevScaleFactor;
            m_SettledWrittenPixelsPerUnit = m_PrevReferencePixelsPerUnit;
            m_SettledReportedUnusableValue = m_ReportedUnusableValue;
        }

        protected virtual void HandleConstantPhysicalSize()
        {
            float dpi = Screen.dpi;
            if (dpi == 0f)
                dpi = m_FallbackScreenDPI;
            float unitsPerInch = 1f;
            switch (m_PhysicalUnit)
            {
                case Unit.Centimeters: unitsPerInch = 2.54f; break;
                case Unit.Millimeters: unitsPerInch = 25.4f; break;
                case Unit.Inches: unitsPerInch = 1f; break;
                case Unit.Points: unitsPerInch = 72f; break;
                case Unit.Picas: unitsPerInch = 6f; break;
            }
            SetScaleFactor(dpi / unitsPerInch);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
        }

        protected void SetScaleFactor(float scaleFactor)
        {
            if (scaleFactor == m_PrevScaleFactor || m_Canvas == null || !IsWritable(scaleFactor, "scale factor"))
                return;
            m_Canvas.scaleFactor = scaleFactor;
            m_PrevScaleFactor = scaleFactor;
        }

        protected void SetReferencePixelsPerUnit(float referencePixelsPerUnit)
        {
            if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit || m_Canvas == null ||
                !IsWritable(referencePixelsPerUnit, "reference pixels per unit"))
                return;
            m_Canvas.referencePixelsPerUnit = referencePixelsPerUnit;
            m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
        }

        // An infinite or undefined value (a sprite DPI of 0, a screen of no
        // pixels) would break every position on the canvas: it is not
        // written, and the canvas keeps what it had.
        bool IsWritable(float value, string what)
        {
            if (float.IsNaN(value) || float.IsInfinity(value))
            {
                if (!m_ReportedUnusableValue)
                    Debug.LogError(string.Format(LayoutTexts.kUnusableScale, value, what), this);
                m_ReportedUnusableValue = true;
                return false;
            }
            m_ReportedUnusableValue = false;
            return true;
        }
    }
}

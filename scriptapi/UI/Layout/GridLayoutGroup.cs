namespace TavixEngine.UI
{
    // Children in cells of one size, filling rows (or columns) from a start
    // corner, with as many columns and rows as fit or a fixed count of one of
    // them. Children are always sized to the cell; the block of used cells
    // is aligned inside the padded rectangle, and children beyond a fixed
    // count's room run past the edge.
    [ComponentMenuPath("Layout/Grid Layout Group", 152)]
    public class GridLayoutGroup : LayoutGroup
    {
        public enum Corner
        {
            UpperLeft = 0,
            UpperRight = 1,
            LowerLeft = 2,
            LowerRight = 3
        }

        // The direction consecutive children fill: a row, then the next row
        // (Horizontal), or a column, then the next column.
        public enum Axis
        {
            Horizontal = 0,
            Vertical = 1
        }

        public enum Constraint
        {
            Flexible = 0,
            FixedColumnCount = 1,
            FixedRowCount = 2
        }

        [SerializeField]
        protected Corner m_StartCorner = Corner.UpperLeft;

        [SerializeField]
        protected Axis m_StartAxis = Axis.Horizontal;

        [SerializeField]
        protected Vector2 m_CellSize = new Vector2(100f, 100f);

        [SerializeField]
        protected Vector2 m_Spacing = Vector2.zero;

        [SerializeField]
        protected Constraint m_Constraint = Constraint.Flexible;

        [SerializeField]
        protected int m_ConstraintCount = 2;

        protected GridLayoutGroup()
        {
        }

        public Corner startCorner
        {
            get { return m_StartCorner; }
            set { SetProperty(ref m_StartCorner, value); }
        }

        public Axis startAxis
        {
            get { return m_StartAxis; }
            set { SetProperty(ref m_StartAxis, value); }
        }

        public Vector2 cellSize
        {
            get { return m_CellSize; }
            set { SetProperty(ref m_CellSize, value); }
        }

        public Vector2 spacing
        {
            get { return m_Spacing; }
            set { SetProperty(ref m_Spacing, value); }
        }

        public Constraint constraint
        {
            get { return m_Constraint; }
            set { SetProperty(ref m_Constraint, value); }
        }

        // At least 1: the fixed-count formulas divide by it.
        public int constraintCount
        {
            get { return m_ConstraintCount; }
            set { SetProperty(ref m_ConstraintCount, Mathf.Max(1, value)); }
        }

        // A count below 1 can come only from stored data; it counts as 1
        // rather than dividing by 0 or a negative number.
        int fixedCount
        {
            get { return Mathf.Max(1, m_ConstraintCount); }
        }

        // The rows (or columns) n children need at count per row: at least
        // one for any child, also when the fixed count is far above n (the
        // tolerance would round n / count down to 0).
        static int LinesFor(int n, int count)
        {
            int lines = Mathf.CeilToInt(n / (float)count - 0.001f);
            return n > 0 ? Mathf.Max(1, lines) : lines;
        }

        public override void CalculateLayoutInputHorizontal()
        {
            base.CalculateLayoutInputHorizontal();
            int n = rectChildren.Count;
            int minColumns;
            int preferredColumns;
            if (m_Constraint == Constraint.FixedColumnCount)
            {
                minColumns = preferredColumns = fixedCount;
            }
            else if (m_Constraint == Constraint.FixedRowCount)
            {
                minColumns = preferredColumns = LinesFor(n, fixedCount);
            }
            else
            {
                minColumns = 1;
                preferredColumns = Mathf.CeilToInt(Mathf.Sqrt(n));
            }
            float pad = padding.horizontal;
            float step = m_CellSize.x + m_Spacing.x;
            SetLayoutInputForAxis(pad + step * minColumns - m_Spacing.x, pad + step * preferredColumns - m_Spacing.x,
                                  -1f, 0);
        }

        public override void CalculateLayoutInputVertical()
        {
            int n = rectChildren.Count;
            int minRows;
            if (m_Constraint == Constraint.FixedColumnCount)
            {
                minRows = LinesFor(n, fixedCount);
            }
            else if (m_Constraint == Constraint.FixedRowCount)
            {
                minRows = fixedCount;
            }
            else
            {
                int cellCountX = CellsThatFit(rectTransform.rect.size.x, padding.horizontal, m_CellSize.x, m_Spacing.x);
                minRows = Mathf.CeilToInt(n / (float)cellCountX);
            }
            float minSpace = padding.vertical + (m_CellSize.y + m_Spacing.y) * minRows - m_Spacing.y;
            SetLayoutInputForAxis(minSpace, minSpace, -1f, 1);
        }

        // How many cells fit the length, at least 1. Cells that take no room
        // all fit: the largest count.
        static int CellsThatFit(float length, float combinedPadding, float cell, float spacing)
        {
            if (cell + spacing <= 0f)
                return int.MaxValue;
            return Mathf.Max(1, Mathf.FloorToInt((length - combinedPadding + spacing + 0.001f) / (cell + spacing)));
        }

        public override void SetLayoutHorizontal()
        {
            SetCellsAlongAxis(0);
        }

        public override void SetLayoutVertical()
        {
            SetCellsAlongAxis(1);
        }

        // The horizontal pass only anchors and sizes the children; their
        // positions need both counts and are set in the vertical pass.
        void SetCellsAlongAxis(int axis)
        {
            int n = rectChildren.Count;
            if (axis == 0)
            {
                for (int i = 0; i < n; ++i)
                {
                    RectTransform child = rectChildren[i];
                    m_Tracker.Add(this, child, DrivenTransformProperties.None);
                    child.anchorMin = Vector2.up;
                    child.anchorMax = Vector2.up;
                    child.sizeDelta = m_CellSize;
                }
                return;
            }

            Vector2 size = rectTransform.rect.size;
            int cellCountX;
            int cellCountY;
            if (m_Constraint == Constraint.FixedColumnCount)
            {
                cellCountX = fixedCount;
                cellCountY = Mathf.Max(1, LinesFor(n, cellCountX));
            }
            else if (m_Constraint == Constraint.FixedRowCount)
            {
                cellCountY = fixedCount;
                cellCountX = Mathf.Max(1, LinesFor(n, cellCountY));
            }
            else
            {
                cellCountX = CellsThatFit(size.x, padding.horizontal, m_CellSize.x, m_Spacing.x);
                cellCountY = CellsThatFit(size.y, padding.vertical, m_CellSize.y, m_Spacing.y);
            }

            int cornerX = (int)m_StartCorner % 2;
            int cornerY = (int)m_StartCorner / 2;

            int cellsPerMainAxis;
            int actualCellCountX;
            int actualCellCountY;
            if (m_StartAxis == Axis.Horizontal)
            {
                cellsPerMainAxis = cellCountX;
                actualCellCountX = Mathf.Clamp(cellCountX, 1, n);
                actualCellCountY = Mathf.Clamp(cellCountY, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }
            else
            {
                cellsPerMainAxis = cellCountY;
                actualCellCountY = Mathf.Clamp(cellCountY, 1, n);
                actualCellCountX = Mathf.Clamp(cellCountX, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }

            var required = new Vector2(actualCellCountX * m_CellSize.x + (actualCellCountX - 1) * m_Spacing.x,
                                       actualCellCountY * m_CellSize.y + (actualCellCountY - 1) * m_Spacing.y);
            var start = new Vector2(GetStartOffset(0, required.x), GetStartOffset(1, required.y));

            for (int i = 0; i < n; ++i)
            {
                int positionX;
                int positionY;
                if (m_StartAxis == Axis.Horizontal)
                {
                    positionX = i % cellsPerMainAxis;
                    positionY = i / cellsPerMainAxis;
                }
                else
                {
                    positionX = i / cellsPerMainAxis;
                    positionY = i % cellsPerMainAxis;
                }
                if (cornerX == 1)
                    positionX = actualCellCountX - 1 - positionX;
                if (cornerY == 1)
                    positionY = actualCellCountY - 1 - positionY;
                SetChildAlongAxis(rectChildren[i], 0, start.x + (m_CellSize.x + m_Spacing.x) * positionX, m_CellSize.x);
                SetChildAlongAxis(rectChildren[i], 1, start.y + (m_CellSize.y + m_Spacing.y) * positionY, m_CellSize.y);
            }
        }
    }
}

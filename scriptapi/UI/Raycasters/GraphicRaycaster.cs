using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The raycaster of a canvas's graphics: hits the raycast targets under
    // the pointer, topmost (greatest depth) first; physics objects in front
    // of a camera-space or world canvas may block them.
    [ComponentMenuPath("Event/Graphic Raycaster")]
    [DependsOnComponent(typeof(Canvas))]
    public class GraphicRaycaster : BaseRaycaster
    {
        [FormerlySerializedAs("ignoreReversedGraphics")]
        [SerializeField]
        bool m_IgnoreReversedGraphics = true;

        [FormerlySerializedAs("blockingObjects")]
        [SerializeField]
        BlockingObjects m_BlockingObjects = BlockingObjects.None;

        [SerializeField]
        LayerMask m_BlockingMask = -1;

        Canvas m_Canvas;

        [NonSerialized]
        readonly List<Graphic> m_RaycastResults = new List<Graphic>();

        [NonSerialized]
        static readonly List<Graphic> s_SortedGraphics = new List<Graphic>();

        static readonly Comparison<Graphic> s_DepthComparison = CompareDepth;

        protected GraphicRaycaster()
        {
        }

        public bool ignoreReversedGraphics
        {
            get { return m_IgnoreReversedGraphics; }
            set { m_IgnoreReversedGraphics = value; }
        }

        public BlockingObjects blockingObjects
        {
            get { return m_BlockingObjects; }
            set { m_BlockingObjects = value; }
        }

        Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    m_Canvas = GetComponent<Canvas>();
                return m_Canvas;
            }
        }

        public override int sortOrderPriority
        {
            get
            {
                Canvas c = canvas;
                if (c != null && c.renderMode == RenderMode.ScreenSpaceOverlay)
                    return c.sortingOrder;
                return base.sortOrderPriority;
            }
        }

        public override int renderOrderPriority
        {
            get
            {
                Canvas c = canvas;
                if (c != null && c.renderMode == RenderMode.ScreenSpaceOverlay)
                    return c.renderOrder;
                return base.renderOrderPriority;
            }
        }

        public override Camera eventCamera
        {
            get
            {
                Canvas c = canvas;
                if (c == null || c.renderMode == RenderMode.ScreenSpaceOverlay)
                    return null;
                Camera world = c.worldCamera;
                if (c.renderMode == RenderMode.ScreenSpaceCamera && world == null)
                    return null;
                return world != null ? world : Camera.main;
            }
        }

        // The viewport point is checked for being a number too: a screen or
        // viewport of size 0 gives NaN or infinite points, which must hit
        // nothing rather than everything.
        static bool InsideViewport(Vector2 point)
        {
            return point.x >= 0f && point.x <= 1f && point.y >= 0f && point.y <= 1f;
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            Canvas c = canvas;
            if (c == null)
                return;

            Camera currentEventCamera = eventCamera;
            Vector2 viewport;
            if (currentEventCamera != null)
            {
                viewport = currentEventCamera.ScreenToViewportPoint(new Vector3(eventData.position.x,
                                                                                eventData.position.y, 0f));
            }
            else
            {
                int width = Screen.width;
                int height = Screen.height;
                if (width <= 0 || height <= 0)
                    return;
                viewport = new Vector2(eventData.position.x / width, eventData.position.y / height);
            }
            if (!InsideViewport(viewport))
                return;

            float hitDistance = float.MaxValue;
            var ray = new Ray();
            if (currentEventCamera != null)
                ray = currentEventCamera.ScreenPointToRay(new Vector3(eventData.position.x, eventData.position.y, 0f));

            RenderMode mode = c.renderMode;
            if (mode != RenderMode.ScreenSpaceOverlay && m_BlockingObjects != BlockingObjects.None)
            {
                float dist = 100f;
                if (currentEventCamera != null)
                    dist = currentEventCamera.farClipPlane - currentEventCamera.nearClipPlane;
                if (m_BlockingObjects == BlockingObjects.ThreeD || m_BlockingObjects == BlockingObjects.All)
                {
                    RaycastHit hit;
                    if (Physics.Raycast(ray, out hit, dist, m_BlockingMask))
                        hitDistance = hit.distance;
                }
                if (m_BlockingObjects == BlockingObjects.TwoD || m_BlockingObjects == BlockingObjects.All)
                {
                    RaycastHit2D hit = Physics2D.Raycast(ray.origin, ray.direction, dist, m_BlockingMask);
                    if (hit.collider != null)
                        hitDistance = hit.fraction * dist;
                }
            }

            m_RaycastResults.Clear();
            Raycast(c, currentEventCamera, eventData.position, m_RaycastResults);

            for (int index = 0; index < m_RaycastResults.Count; index++)
            {
                GameObject go = m_RaycastResults[index].gameObject;
                if (m_IgnoreReversedGraphics)
                {
                    Vector3 dir = go.transform.rotation * Vector3.forward;
                    Vector3 reference = currentEventCamera == null
                        ? Vector3.forward
                        : currentEventCamera.transform.rotation * Vector3.forward;
                    if (Vector3.Dot(reference, dir) <= 0f)
                        continue;
                }

                float distance = 0f;
                if (currentEventCamera != null && mode != RenderMode.ScreenSpaceOverlay)
                {
                    Transform trans = go.transform;
                    Vector3 forward = trans.forward;
                    distance = Vector3.Dot(forward, trans.position - ray.origin) / Vector3.Dot(forward, ray.direction);
                    if (distance < 0f)
                        continue;
                }
                if (distance >= hitDistance)
                    continue;

                resultAppendList.Add(new RaycastResult
                {
                    gameObject = go, raycaster = this, distance = distance, index = resultAppendList.Count,
                    depth = m_RaycastResults[index].depth, sortingLayer = c.sortingLayerID,
                    sortingOrder = c.sortingOrder, screenPosition = eventData.position
                });
            }
        }

        static int CompareDepth(Graphic g1, Graphic g2)
        {
            return g2.depth.CompareTo(g1.depth);
        }

        // The cheap tests (drawn, raycast target, inside the rectangle) come
        // before the walk over the graphic's raycast filters.
        static void Raycast(Canvas canvas, Camera eventCamera, Vector2 pointerPosition, List<Graphic> results)
        {
            IList<Graphic> foundGraphics = GraphicRegistry.GetGraphicsForCanvas(canvas);
            for (int i = 0; i < foundGraphics.Count; ++i)
            {
                Graphic graphic = foundGraphics[i];
                if (graphic.depth == -1 || !graphic.raycastTarget)
                    continue;
                if (!RectTransformUtility.RectangleContainsScreenPoint(graphic.rectTransform, pointerPosition,
                                                                        eventCamera))
                    continue;
                if (graphic.Raycast(pointerPosition, eventCamera))
                    s_SortedGraphics.Add(graphic);
            }
            s_SortedGraphics.Sort(s_DepthComparison);
            for (int i = 0; i < s_SortedGraphics.Count; ++i)
                results.Add(s_SortedGraphics[i]);
            s_SortedGraphics.Clear();
        }
    }
}

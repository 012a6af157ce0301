using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The graphics enabled on each canvas, in registration order, kept by
    // the graphics themselves; the graphic raycaster searches one canvas's.
    public class GraphicRegistry
    {
        static GraphicRegistry s_Instance;

        readonly Dictionary<Canvas, IndexedSet<Graphic>> m_Graphics = new Dictionary<Canvas, IndexedSet<Graphic>>();

        static readonly List<Graphic> s_EmptyList = new List<Graphic>();

        protected GraphicRegistry()
        {
        }

        public static GraphicRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new GraphicRegistry();
                return s_Instance;
            }
        }

        public static void RegisterGraphicForCanvas(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedSet<Graphic> graphics;
            instance.m_Graphics.TryGetValue(c, out graphics);
            if (graphics != null)
            {
                graphics.AddUnique(graphic);
                return;
            }
            graphics = new IndexedSet<Graphic>();
            graphics.Add(graphic);
            instance.m_Graphics.Add(c, graphics);
        }

        // An emptied set stays: the canvas's graphics usually come back.
        public static void UnregisterGraphicForCanvas(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedSet<Graphic> graphics;
            if (instance.m_Graphics.TryGetValue(c, out graphics))
                graphics.Remove(graphic);
        }

        // Read only: the registry's own set, or one shared empty list.
        public static IList<Graphic> GetGraphicsForCanvas(Canvas canvas)
        {
            IndexedSet<Graphic> graphics;
            if ((object)canvas != null && instance.m_Graphics.TryGetValue(canvas, out graphics))
                return graphics;
            return s_EmptyList;
        }
    }
}

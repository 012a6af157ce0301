namespace TavixEngine.UI
{
    // The clippers that are enabled: each performs its clipping once a pass
    // (CanvasUpdateRegistry), in registration order until one leaves.
    public class ClipperRegistry
    {
        static ClipperRegistry s_Instance;

        readonly IndexedSet<IClipper> m_Clippers = new IndexedSet<IClipper>();

        protected ClipperRegistry()
        {
        }

        public static ClipperRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new ClipperRegistry();
                return s_Instance;
            }
        }

        public void Cull()
        {
            for (int i = 0; i < m_Clippers.Count; ++i)
                m_Clippers[i].PerformClipping();
        }

        public static void Register(IClipper c)
        {
            if (c == null)
                return;
            instance.m_Clippers.AddUnique(c);
        }

        public static void Unregister(IClipper c)
        {
            instance.m_Clippers.Remove(c);
        }
    }
}

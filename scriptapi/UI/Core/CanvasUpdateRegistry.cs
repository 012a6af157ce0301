using System;

namespace TavixEngine.UI
{
    // Rebuilds the UI elements that asked for it, once a frame, just before
    // the canvases batch: every queued layout phase, then clipping, then
    // every queued graphic phase. A property change only queues its element,
    // so however many changes a frame makes, each element is rebuilt once.
    //
    // Layout requests are taken at any time: one made during the layout
    // phases joins the pass (it gets the phase in progress when it lands
    // behind the current position, and the later ones). Graphic requests
    // during the graphic phases, and leaving a queue while it is being run,
    // are refused with an error: the queue is being walked.
    //
    // Main thread only; the two flags are the only re-entrancy guards.
    public class CanvasUpdateRegistry
    {
        static CanvasUpdateRegistry s_Instance;

        // Made once: the sort runs every pass.
        static readonly Comparison<ICanvasElement> s_SortLayoutFunction = SortLayoutList;

        bool m_PerformingLayoutUpdate;
        bool m_PerformingGraphicUpdate;

        readonly IndexedSet<ICanvasElement> m_LayoutRebuildQueue = new IndexedSet<ICanvasElement>();
        readonly IndexedSet<ICanvasElement> m_GraphicRebuildQueue = new IndexedSet<ICanvasElement>();

        protected CanvasUpdateRegistry()
        {
            // Kept for the rest of the run, as the registry is.
            Canvas.willRenderCanvases += PerformUpdate;
        }

        public static CanvasUpdateRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasUpdateRegistry();
                return s_Instance;
            }
        }

        static bool ObjectValidForUpdate(ICanvasElement element)
        {
            if (element == null)
                return false;
            // An engine object counts only while it exists; any other
            // element always does.
            Object engineObject = element as Object;
            return (object)engineObject == null || engineObject != null;
        }

        // Destroyed elements leave before the pass, told as if removed.
        // Backwards, since removal moves the last element into the gap.
        void CleanInvalidItems()
        {
            for (int i = m_LayoutRebuildQueue.Count - 1; i >= 0; --i)
            {
                ICanvasElement item = m_LayoutRebuildQueue[i];
                if (item == null)
                {
                    m_LayoutRebuildQueue.RemoveAt(i);
                    continue;
                }
                if (item.IsDestroyed())
                {
                    m_LayoutRebuildQueue.RemoveAt(i);
                    item.LayoutComplete();
                }
            }
            for (int i = m_GraphicRebuildQueue.Count - 1; i >= 0; --i)
            {
                ICanvasElement item = m_GraphicRebuildQueue[i];
                if (item == null)
                {
                    m_GraphicRebuildQueue.RemoveAt(i);
                    continue;
                }
                if (item.IsDestroyed())
                {
                    m_GraphicRebuildQueue.RemoveAt(i);
                    item.GraphicUpdateComplete();
                }
            }
        }

        // The will-render listener. Both flags are cleared at the end of
        // every pass whatever an element throws: a flag left set would refuse
        // every later request for the rest of the run.
        void PerformUpdate()
        {
            CleanInvalidItems();

            m_PerformingLayoutUpdate = true;
            try
            {
                m_LayoutRebuildQueue.Sort(s_SortLayoutFunction);
                for (int phase = (int)CanvasUpdate.Prelayout; phase <= (int)CanvasUpdate.PostLayout; ++phase)
                    RunPhase(m_LayoutRebuildQueue, (CanvasUpdate)phase);
                for (int i = 0; i < m_LayoutRebuildQueue.Count; ++i)
                {
                    ICanvasElement element = m_LayoutRebuildQueue[i];
                    try
                    {
                        element.LayoutComplete();
                    }
                    catch (Exception e)
                    {
                        Debug.LogException(e, ContextOf(element));
                    }
                }
                m_LayoutRebuildQueue.Clear();
            }
            finally
            {
                m_PerformingLayoutUpdate = false;
            }

            // Clippers work on the final layout, before any graphic rebuilds
            // its mesh.
            ClipperRegistry.instance.Cull();

            m_PerformingGraphicUpdate = true;
            try
            {
                for (int phase = (int)CanvasUpdate.PreRender; phase <= (int)CanvasUpdate.LatePreRender; ++phase)
                    RunPhase(m_GraphicRebuildQueue, (CanvasUpdate)phase);
                for (int i = 0; i < m_GraphicRebuildQueue.Count; ++i)
                {
                    ICanvasElement element = m_GraphicRebuildQueue[i];
                    try
                    {
                        element.GraphicUpdateComplete();
                    }
                    catch (Exception e)
                    {
                        Debug.LogException(e, ContextOf(element));
                    }
                }
                m_GraphicRebuildQueue.Clear();
            }
            finally
            {
                m_PerformingGraphicUpdate = false;
            }
        }

        // The count is read again on every step, so an element queued during
        // the phase is reached in it. One element's exception is logged
        // against its transform and does not stop the others.
        static void RunPhase(IndexedSet<ICanvasElement> queue, CanvasUpdate phase)
        {
            for (int j = 0; j < queue.Count; ++j)
            {
                ICanvasElement element = queue[j];
                if (!ObjectValidForUpdate(element))
                    continue;
                try
                {
                    element.Rebuild(phase);
                }
                catch (Exception e)
                {
                    Debug.LogException(e, ContextOf(element));
                }
            }
        }

        // The element's transform, or nothing once its engine object is gone.
        static Object ContextOf(ICanvasElement element)
        {
            return ObjectValidForUpdate(element) ? element.transform : null;
        }

        static int ParentCount(Transform child)
        {
            if (child == null)
                return 0;
            Transform parent = child.parent;
            int count = 0;
            while (parent != null)
            {
                count++;
                parent = parent.parent;
            }
            return count;
        }

        // Parents before their children; equal depths in no fixed order.
        static int SortLayoutList(ICanvasElement x, ICanvasElement y)
        {
            return ParentCount(x.transform) - ParentCount(y.transform);
        }

        public static void RegisterCanvasElementForLayoutRebuild(ICanvasElement element)
        {
            instance.InternalRegisterCanvasElementForLayoutRebuild(element);
        }

        // False when the element was already queued.
        public static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement element)
        {
            return instance.InternalRegisterCanvasElementForLayoutRebuild(element);
        }

        bool InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement element)
        {
            return m_LayoutRebuildQueue.AddUnique(element);
        }

        public static void RegisterCanvasElementForGraphicRebuild(ICanvasElement element)
        {
            instance.InternalRegisterCanvasElementForGraphicRebuild(element);
        }

        // False when the element was already queued, or (logged) during the
        // graphic phases.
        public static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement element)
        {
            return instance.InternalRegisterCanvasElementForGraphicRebuild(element);
        }

        bool InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement element)
        {
            if (m_PerformingGraphicUpdate)
            {
                Debug.LogError(string.Format(UITexts.kGraphicRebuildDuringGraphicPass, element));
                return false;
            }
            return m_GraphicRebuildQueue.AddUnique(element);
        }

        // Leaves both queues; the element is told its completion of each,
        // queued or not. Refused (logged) for the queue whose phases run.
        public static void UnRegisterCanvasElementForRebuild(ICanvasElement element)
        {
            instance.InternalUnRegisterCanvasElementForLayoutRebuild(element);
            instance.InternalUnRegisterCanvasElementForGraphicRebuild(element);
        }

        void InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement element)
        {
            if (m_PerformingLayoutUpdate)
            {
                Debug.LogError(string.Format(UITexts.kUnregisterDuringRebuild, element));
                return;
            }
            element.LayoutComplete();
            m_LayoutRebuildQueue.Remove(element);
        }

        void InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement element)
        {
            if (m_PerformingGraphicUpdate)
            {
                Debug.LogError(string.Format(UITexts.kUnregisterDuringRebuild, element));
                return;
            }
            element.GraphicUpdateComplete();
            m_GraphicRebuildQueue.Remove(element);
        }

        public static bool IsRebuildingLayout()
        {
            return instance.m_PerformingLayoutUpdate;
        }

        public static bool IsRebuildingGraphics()
        {
            return instance.m_PerformingGraphicUpdate;
        }
    }
}

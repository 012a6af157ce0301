using System;
using System.Collections.Generic;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // A request to lay out one layout root, queued in the canvas update
    // registry's layout queue. Marking any rect walks up to the highest
    // ancestor reached through parents that each carry an enabled layout
    // group, and queues a request for it; requests for one root are equal,
    // so the queue holds one per root whatever the number of marks.
    //
    // A rebuild runs four passes over the root's sub-tree, each finished
    // before the next: sizes are computed bottom-up (children before their
    // parent) and applied top-down, the horizontal axis before the vertical,
    // because a height may depend on a width (wrapped text) and never the
    // other way round.
    //
    // Requests, component lists and the per-pass actions are pooled or made
    // once, so a rebuild allocates nothing once warm. Main thread only.
    public class LayoutRebuilder : ICanvasElement
    {
        RectTransform m_ToRebuild;
        int m_CachedHashFromTransform;

        static readonly ObjectPool<LayoutRebuilder> s_Rebuilders = new ObjectPool<LayoutRebuilder>(null, ClearRequest);

        static readonly Predicate<Component> s_IsSwitchedOff = IsSwitchedOff;
        static readonly TavixAction<Component> s_CalculateHorizontal = CalculateHorizontal;
        static readonly TavixAction<Component> s_SetHorizontal = SetHorizontal;
        static readonly TavixAction<Component> s_CalculateVertical = CalculateVertical;
        static readonly TavixAction<Component> s_SetVertical = SetVertical;

        static LayoutRebuilder()
        {
            // Kept for the rest of the run: a transform awakened or
            // deactivated asks its layout to drive it again.
            RectTransform.reapplyDrivenProperties += ReapplyDrivenProperties;
        }

        static void ClearRequest(LayoutRebuilder request)
        {
            request.Clear();
        }

        static void CalculateHorizontal(Component e) { ((ILayoutElement)e).CalculateLayoutInputHorizontal(); }
        static void SetHorizontal(Component e) { ((ILayoutController)e).SetLayoutHorizontal(); }
        static void CalculateVertical(Component e) { ((ILayoutElement)e).CalculateLayoutInputVertical(); }
        static void SetVertical(Component e) { ((ILayoutController)e).SetLayoutVertical(); }

        // A behaviour that is switched off takes no part; other components
        // (no enabled flag) always do.
        static bool IsSwitchedOff(Component component)
        {
            Behaviour behaviour = component as Behaviour;
            return behaviour != null && !behaviour.isActiveAndEnabled;
        }

        void Initialize(RectTransform controller)
        {
            m_ToRebuild = controller;
            m_CachedHashFromTransform = controller.GetHashCode();
        }

        void Clear()
        {
            m_ToRebuild = null;
            m_CachedHashFromTransform = 0;
        }

        public Transform transform
        {
            get { return m_ToRebuild; }
        }

        public bool IsDestroyed()
        {
            return m_ToRebuild == null;
        }

        // The root's sub-tree, only in the layout phase.
        public void Rebuild(CanvasUpdate executing)
        {
            if (executing != CanvasUpdate.Layout)
                return;
            PerformLayoutCalculation(m_ToRebuild, s_CalculateHorizontal);
            PerformLayoutControl(m_ToRebuild, s_SetHorizontal);
            PerformLayoutCalculation(m_ToRebuild, s_CalculateVertical);
            PerformLayoutControl(m_ToRebuild, s_SetVertical);
        }

        public void LayoutComplete()
        {
            s_Rebuilders.Release(this);
        }

        public void GraphicUpdateComplete()
        {
        }

        // Bottom-up. A rect without an enabled layout element hides its
        // sub-tree: a controller deeper down is its own root, queued on its
        // own when marked.
        static void PerformLayoutCalculation(RectTransform rect, TavixAction<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(typeof(ILayoutElement), components);
            components.RemoveAll(s_IsSwitchedOff);
            if (components.Count > 0)
            {
                int childCount = rect.childCount;
                for (int i = 0; i < childCount; ++i)
                    PerformLayoutCalculation(rect.GetChild(i) as RectTransform, action);
                for (int i = 0; i < components.Count; ++i)
                    action(components[i]);
            }
            ListPool<Component>.Release(components);
        }

        // Top-down. On one object the self controllers go first: a fitter
        // sizes the object before a group on it lays out its children.
        static void PerformLayoutControl(RectTransform rect, TavixAction<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(typeof(ILayoutController), components);
            components.RemoveAll(s_IsSwitchedOff);
            if (components.Count > 0)
            {
                for (int i = 0; i < components.Count; ++i)
                {
                    if (components[i] is ILayoutSelfController)
                        action(components[i]);
                }
                for (int i = 0; i < components.Count; ++i)
                {
                    if (!(components[i] is ILayoutSelfController))
                        action(components[i]);
                }
                int childCount = rect.childCount;
                for (int i = 0; i < childCount; ++i)
                    PerformLayoutControl(rect.GetChild(i) as RectTransform, action);
            }
            ListPool<Component>.Release(components);
        }

        // Lays the root out now, outside the frame's pass; the root is not
        // checked to be one.
        public static void ForceRebuildLayoutImmediate(RectTransform layoutRoot)
        {
            if (layoutRoot == null)
                return;
            LayoutRebuilder request = s_Rebuilders.Get();
            request.Initialize(layoutRoot);
            request.Rebuild(CanvasUpdate.Layout);
            s_Rebuilders.Release(request);
        }

        public static void MarkLayoutForRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
            RectTransform root = rect;
            while (true)
            {
                RectTransform parent = root.parent as RectTransform;
                if (!HasEnabled(parent, typeof(ILayoutGroup)))
                    break;
                root = parent;
            }
            if (root == rect && !HasEnabled(rect, typeof(ILayoutController)))
                return;
            MarkLayoutRootForRebuild(root);
        }

        static bool HasEnabled(RectTransform rect, Type role)
        {
            if (rect == null)
                return false;
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(role, components);
            components.RemoveAll(s_IsSwitchedOff);
            bool any = components.Count > 0;
            ListPool<Component>.Release(components);
            return any;
        }

        // A root already queued this frame keeps its request; the new one goes
        // straight back.
        static void MarkLayoutRootForRebuild(RectTransform controller)
        {
            LayoutRebuilder request = s_Rebuilders.Get();
            request.Initialize(controller);
            if (!CanvasUpdateRegistry.TryRegisterCanvasElementForLayoutRebuild(request))
                s_Rebuilders.Release(request);
        }

        public static void ReapplyDrivenProperties(RectTransform driven)
        {
            MarkLayoutForRebuild(driven);
        }

        public override int GetHashCode()
        {
            return m_CachedHashFromTransform;
        }

        // Equal when for the same root, which is how the layout queue holds
        // one request per root.
        public override bool Equals(object obj)
        {
            return obj != null && obj.GetHashCode() == GetHashCode();
        }

        public override string ToString()
        {
            return "Layout rebuild of " + m_ToRebuild;
        }

        // Requests handed out and idle, for the tests.
        internal static int pooledCount
        {
            get { return s_Rebuilders.CountInactive; }
        }

        internal static int requestCount
        {
            get { return s_Rebuilders.CountAll; }
        }
    }
}

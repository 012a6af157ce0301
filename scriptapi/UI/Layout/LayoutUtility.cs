using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The sizes an object reports, merged over every layout element on it:
    // the highest priority that answers (a value of at least 0) wins, and
    // among equal priorities the largest answer. A preferred size is never
    // below the minimum. Axis 0 is the width, 1 the height.
    public static class LayoutUtility
    {
        static readonly Func<ILayoutElement, float> s_MinWidth = e => e.minWidth;
        static readonly Func<ILayoutElement, float> s_PreferredWidth = e => e.preferredWidth;
        static readonly Func<ILayoutElement, float> s_FlexibleWidth = e => e.flexibleWidth;
        static readonly Func<ILayoutElement, float> s_MinHeight = e => e.minHeight;
        static readonly Func<ILayoutElement, float> s_PreferredHeight = e => e.preferredHeight;
        static readonly Func<ILayoutElement, float> s_FlexibleHeight = e => e.flexibleHeight;

        public static float GetMinSize(RectTransform rect, int axis)
        {
            return axis == 1 ? GetMinHeight(rect) : GetMinWidth(rect);
        }

        public static float GetPreferredSize(RectTransform rect, int axis)
        {
            return axis == 1 ? GetPreferredHeight(rect) : GetPreferredWidth(rect);
        }

        public static float GetFlexibleSize(RectTransform rect, int axis)
        {
            return axis == 1 ? GetFlexibleHeight(rect) : GetFlexibleWidth(rect);
        }

        public static float GetMinWidth(RectTransform rect)
        {
            return GetLayoutProperty(rect, s_MinWidth, 0f);
        }

        public static float GetPreferredWidth(RectTransform rect)
        {
            return Mathf.Max(GetLayoutProperty(rect, s_MinWidth, 0f), GetLayoutProperty(rect, s_PreferredWidth, 0f));
        }

        public static float GetFlexibleWidth(RectTransform rect)
        {
            return GetLayoutProperty(rect, s_FlexibleWidth, 0f);
        }

        public static float GetMinHeight(RectTransform rect)
        {
            return GetLayoutProperty(rect, s_MinHeight, 0f);
        }

        public static float GetPreferredHeight(RectTransform rect)
        {
            return Mathf.Max(GetLayoutProperty(rect, s_MinHeight, 0f), GetLayoutProperty(rect, s_PreferredHeight, 0f));
        }

        public static float GetFlexibleHeight(RectTransform rect)
        {
            return GetLayoutProperty(rect, s_FlexibleHeight, 0f);
        }

        // The three sizes of one axis from one gathering of the object's
        // elements, each merged as its own query would merge it: groups ask
        // for all three of every child, and the gathering is the dear part.
        internal static void GetSizes(RectTransform rect, int axis, out float min, out float preferred,
                                      out float flexible)
        {
            min = preferred = flexible = 0f;
            if (rect == null)
                return;
            int minPriority = int.MinValue, preferredPriority = int.MinValue, flexiblePriority = int.MinValue;
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(typeof(ILayoutElement), components);
            for (int i = 0; i < components.Count; ++i)
            {
                Behaviour behaviour = components[i] as Behaviour;
                if (behaviour != null && !behaviour.isActiveAndEnabled)
                    continue;
                ILayoutElement element = (ILayoutElement)components[i];
                int priority = element.layoutPriority;
                if (axis == 1)
                {
                    Merge(priority, element.minHeight, ref min, ref minPriority);
                    Merge(priority, element.preferredHeight, ref preferred, ref preferredPriority);
                    Merge(priority, element.flexibleHeight, ref flexible, ref flexiblePriority);
                }
                else
                {
                    Merge(priority, element.minWidth, ref min, ref minPriority);
                    Merge(priority, element.preferredWidth, ref preferred, ref preferredPriority);
                    Merge(priority, element.flexibleWidth, ref flexible, ref flexiblePriority);
                }
            }
            ListPool<Component>.Release(components);
            preferred = Mathf.Max(min, preferred);
        }

        // One element's answer into a merged value: a higher priority that
        // answers wins, an equal one only with a larger answer.
        static void Merge(int priority, float value, ref float best, ref int bestPriority)
        {
            if (priority < bestPriority || value < 0f)
                return;
            if (priority > bestPriority)
            {
                best = value;
                bestPriority = priority;
            }
            else if (value > best)
            {
                best = value;
            }
        }

        public static float GetLayoutProperty(RectTransform rect, Func<ILayoutElement, float> property, float defaultValue)
        {
            ILayoutElement source;
            return GetLayoutProperty(rect, property, defaultValue, out source);
        }

        // A missing rect answers 0, not the default: there is no object to
        // have a size.
        public static float GetLayoutProperty(RectTransform rect, Func<ILayoutElement, float> property,
                                              float defaultValue, out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0f;
            float best = defaultValue;
            int bestPriority = int.MinValue;
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(typeof(ILayoutElement), components);
            for (int i = 0; i < components.Count; ++i)
            {
                Behaviour behaviour = components[i] as Behaviour;
                if (behaviour != null && !behaviour.isActiveAndEnabled)
                    continue;
                ILayoutElement element = (ILayoutElement)components[i];
                int priority = element.layoutPriority;
                if (priority < bestPriority)
                    continue;
                float value = property(element);
                if (value < 0f)
                    continue;
                if (priority > bestPriority)
                {
                    best = value;
                    bestPriority = priority;
                    source = element;
                }
                else if (value > best)
                {
                    best = value;
                    source = element;
                }
            }
            ListPool<Component>.Release(components);
            return best;
        }
    }
}

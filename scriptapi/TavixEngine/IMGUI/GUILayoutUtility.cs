using System;
using System.Collections.Generic;

namespace TavixEngine
{
    // The automatic layout's state: one layout cache per script instance and
    // one per window, made on first use of an ID and kept; `current` aliases
    // the fields of the cache selected last. A Layout event builds a new tree
    // that the input and repaint events after it reuse unchanged.
    public static partial class GUILayoutUtility
    {
        const int kLayoutEvent = 8;

        static readonly Dictionary<int, LayoutCache> s_StoredLayouts = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_StoredWindows = new Dictionary<int, LayoutCache>();
        internal static LayoutCache current = new LayoutCache();
        internal static GUIStyle s_SpaceStyle;

        static bool IsLayoutEvent()
        {
            return (int)Event.current.type == kLayoutEvent;
        }

        internal static LayoutCache SelectIDList(int id, bool isWindow)
        {
            Dictionary<int, LayoutCache> store = isWindow ? s_StoredWindows : s_StoredLayouts;
            LayoutCache cache;
            if (!store.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                store[id] = cache;
            }
            current.CopyFrom(cache);
            return cache;
        }

        internal static void Begin(int instanceID)
        {
            LayoutCache cache = SelectIDList(instanceID, false);
            if (IsLayoutEvent())
            {
                current.topLevel = cache.topLevel = new LayoutGroup();
                current.layoutGroups.Clear();
                current.layoutGroups.Push(current.topLevel);
                current.windows = cache.windows = new LayoutGroup();
            }
            else
            {
                current.CopyFrom(cache);
            }
        }

        internal static void BeginWindow(int windowID, GUIStyle style, LayoutOption[] options)
        {
            LayoutCache cache = SelectIDList(windowID, true);
            if (IsLayoutEvent())
            {
                current.topLevel = cache.topLevel = new LayoutGroup();
                current.topLevel.style = style;
                current.topLevel.windowID = windowID;
                if (options != null)
                    current.topLevel.ApplyOptions(options);
                current.layoutGroups.Clear();
                current.layoutGroups.Push(current.topLevel);
                current.windows = cache.windows = new LayoutGroup();
            }
            else
            {
                current.CopyFrom(cache);
            }
        }

        // Measures and places the current tree: a script's own within the
        // screen (points), a window's within its window; then the free windows.
        internal static void Layout()
        {
            LayoutGroup topLevel = current.topLevel;
            if (topLevel.windowID == -1)
            {
                float pixelsPerPoint = GUIUtility.pixelsPerPoint;
                topLevel.CalcWidth();
                topLevel.SetHorizontal(0f, Mathf.Min(Screen.width / pixelsPerPoint, topLevel.maxWidth));
                topLevel.CalcHeight();
                topLevel.SetVertical(0f, Mathf.Min(Screen.height / pixelsPerPoint, topLevel.maxHeight));
            }
            else
            {
                LayoutSingleGroup(topLevel);
            }
            LayoutFreeGroup(current.windows);
        }

        // The whole screen, not capped by the tree's maximum.
        internal static void LayoutFromScreen()
        {
            LayoutGroup topLevel = current.topLevel;
            float pixelsPerPoint = GUIUtility.pixelsPerPoint;
            topLevel.CalcWidth();
            topLevel.SetHorizontal(0f, Screen.width / pixelsPerPoint);
            topLevel.CalcHeight();
            topLevel.SetVertical(0f, Screen.height / pixelsPerPoint);
            LayoutFreeGroup(current.windows);
        }

        // Every entry must be a group (InvalidCastException otherwise).
        internal static void LayoutFreeGroup(LayoutGroup toplevel)
        {
            List<LayoutEntry> entries = toplevel.entries;
            for (int e = 0; e < entries.Count; ++e)
                LayoutSingleGroup((LayoutGroup)entries[e]);
            toplevel.ResetCursor();
        }

        // A group keeps its position and takes its new maximum size, held to
        // the range it had before measuring; a window takes its window's
        // rectangle and hands the laid-out one back.
        internal static void LayoutSingleGroup(LayoutGroup group)
        {
            if (!group.isWindow)
            {
                float minWidth = group.minWidth;
                float maxWidth = group.maxWidth;
                group.CalcWidth();
                group.SetHorizontal(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
                float minHeight = group.minHeight;
                float maxHeight = group.maxHeight;
                group.CalcHeight();
                group.SetVertical(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
            }
            else
            {
                group.CalcWidth();
                Rect window = Internal_GetWindowRect(group.windowID);
                group.SetHorizontal(window.x, Mathf.Clamp(window.width, group.minWidth, group.maxWidth));
                group.CalcHeight();
                group.SetVertical(window.y, Mathf.Clamp(window.height, group.minHeight, group.maxHeight));
                Internal_MoveWindow(group.windowID, group.rect);
            }
        }

        // The style of spaces, which never stretch horizontally.
        internal static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                    s_SpaceStyle = new GUIStyle();
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }

        internal static Rect Internal_GetWindowRect(int windowID)
        {
            Rect rect;
            INTERNAL_CALL_Internal_GetWindowRect(windowID, out rect);
            return rect;
        }

        internal static void Internal_MoveWindow(int windowID, Rect rect)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref rect);
        }
    }
}

using System;
using TavixEngine;

namespace TavixBench
{
    // The automatic layout's Layout-event passes over a tree of 20 groups
    // nested one in the next, alternating rows and columns, each holding ten
    // controls (200 in all) with margins, against a hand-written loop doing
    // the same sums and placements over flat arrays; and a Repaint event's
    // brackets around the same tree (bench/script_gui_layout.cpp).
    public static class GUILayoutBench
    {
        const int kGroups = 20;
        const int kPerGroup = 10;

        static LayoutGroup s_Tree;
        static GUIStyle s_Control;
        static GUIStyle s_Wide;

        // Per group, per control: sizes and margins (left, right, top, bottom),
        // and what the placement gives; per group its measured sizes.
        static float[] s_MinW, s_MaxW, s_MinH, s_MaxH;
        static int[] s_Left, s_Right, s_Top, s_Bottom;
        static float[] s_X, s_W, s_Y, s_H;
        static float[] s_GroupMinW, s_GroupMaxW, s_GroupMinH, s_GroupMaxH;
        static int[] s_GroupLeft, s_GroupRight, s_GroupTopMargin, s_GroupBottom;

        public static void Build()
        {
            s_Control = new GUIStyle();
            s_Control.margin.left = 4;
            s_Control.margin.right = 4;
            s_Control.margin.top = 2;
            s_Control.margin.bottom = 2;
            s_Wide = new GUIStyle();
            s_Wide.margin.left = 6;
            s_Wide.margin.right = 2;
            s_Wide.margin.top = 3;
            s_Wide.margin.bottom = 5;

            int count = kGroups * kPerGroup;
            s_MinW = new float[count]; s_MaxW = new float[count]; s_MinH = new float[count]; s_MaxH = new float[count];
            s_Left = new int[count]; s_Right = new int[count]; s_Top = new int[count]; s_Bottom = new int[count];
            s_X = new float[count]; s_W = new float[count]; s_Y = new float[count]; s_H = new float[count];
            s_GroupMinW = new float[kGroups]; s_GroupMaxW = new float[kGroups];
            s_GroupMinH = new float[kGroups]; s_GroupMaxH = new float[kGroups];
            s_GroupLeft = new int[kGroups]; s_GroupRight = new int[kGroups];
            s_GroupTopMargin = new int[kGroups]; s_GroupBottom = new int[kGroups];

            LayoutGroup parent = null;
            for (int g = 0; g < kGroups; ++g)
            {
                LayoutGroup group = new LayoutGroup();
                group.isVertical = g % 2 == 0;
                for (int i = 0; i < kPerGroup; ++i)
                {
                    int e = g * kPerGroup + i;
                    GUIStyle style = i % 3 == 0 ? s_Wide : s_Control;
                    s_MinW[e] = 20f + i;
                    s_MaxW[e] = 40f + 2 * i;
                    s_MinH[e] = 10f;
                    s_MaxH[e] = 18f + i;
                    s_Left[e] = style.margin.left;
                    s_Right[e] = style.margin.right;
                    s_Top[e] = style.margin.top;
                    s_Bottom[e] = style.margin.bottom;
                    LayoutEntry entry = new LayoutEntry(s_MinW[e], s_MaxW[e], s_MinH[e], s_MaxH[e], style);
                    entry.stretchWidth = 0;
                    group.entries.Add(entry);
                }
                if (parent == null)
                    s_Tree = group;
                else
                    parent.entries.Add(group);
                parent = group;
            }
        }

        // The four passes of a Layout event, calls times; answers calls.
        public static int Layout(int calls)
        {
            LayoutGroup top = s_Tree;
            for (int i = 0; i < calls; ++i)
            {
                top.CalcWidth();
                top.SetHorizontal(0f, Mathf.Min(1024f, top.maxWidth));
                top.CalcHeight();
                top.SetVertical(0f, Mathf.Min(768f, top.maxHeight));
            }
            return calls;
        }

        // ---- The same sums and placements over the arrays ----

        static int Max(int a, int b) { return a > b ? a : b; }
        static int Min(int a, int b) { return a < b ? a : b; }
        static float Max(float a, float b) { return a > b ? a : b; }

        // Group g's width range from its controls and, after them, group g + 1.
        static void MeasureWidth(int g)
        {
            if (g + 1 < kGroups)
                MeasureWidth(g + 1);
            bool vertical = g % 2 == 0;
            int first = g * kPerGroup;
            int children = g + 1 < kGroups ? kPerGroup + 1 : kPerGroup;
            float childMin = 0f, childMax = 0f;
            int leftMin = 0, rightMin = 0, lastMargin = 0;
            for (int c = 0; c < children; ++c)
            {
                bool inner = c == kPerGroup;
                float minW = inner ? s_GroupMinW[g + 1] : s_MinW[first + c];
                float maxW = inner ? s_GroupMaxW[g + 1] : s_MaxW[first + c];
                int left = inner ? s_GroupLeft[g + 1] : s_Left[first + c];
                int right = inner ? s_GroupRight[g + 1] : s_Right[first + c];
                if (vertical)
                {
                    leftMin = c == 0 ? left : Min(left, leftMin);
                    rightMin = c == 0 ? right : Min(right, rightMin);
                    childMin = Max(minW + (left + right), childMin);
                    childMax = Max(maxW + (left + right), childMax);
                }
                else
                {
                    int gap = c == 0 ? 0 : Max(lastMargin, left);
                    childMin += gap + minW;
                    childMax += gap + maxW;
                    lastMargin = right;
                }
            }
            if (vertical)
            {
                childMin -= leftMin + rightMin;
                childMax -= leftMin + rightMin;
            }
            else
            {
                leftMin = s_Left[first];
                rightMin = lastMargin;
            }
            s_GroupLeft[g] = leftMin;
            s_GroupRight[g] = rightMin;
            s_GroupMinW[g] = childMin;
            s_GroupMaxW[g] = Max(childMax, childMin);
        }

        static void MeasureHeight(int g)
        {
            if (g + 1 < kGroups)
                MeasureHeight(g + 1);
            bool vertical = g % 2 == 0;
            int first = g * kPerGroup;
            int children = g + 1 < kGroups ? kPerGroup + 1 : kPerGroup;
            float childMin = 0f, childMax = 0f;
            int topMin = 0, bottomMin = 0, lastMargin = 0;
            for (int c = 0; c < children; ++c)
            {
                bool inner = c == kPerGroup;
                float minH = inner ? s_GroupMinH[g + 1] : s_MinH[first + c];
                float maxH = inner ? s_GroupMaxH[g + 1] : s_MaxH[first + c];
                int top = inner ? s_GroupTopMargin[g + 1] : s_Top[first + c];
                int bottom = inner ? s_GroupBottom[g + 1] : s_Bottom[first + c];
                if (vertical)
                {
                    int gap = c == 0 ? 0 : Max(lastMargin, top);
                    childMin += gap + minH;
                    childMax += gap + maxH;
                    lastMargin = bottom;
                }
                else
                {
                    topMin = c == 0 ? top : Min(top, topMin);
                    bottomMin = c == 0 ? bottom : Min(bottom, bottomMin);
                    childMin = Max(minH, childMin);
                    childMax = Max(maxH, childMax);
                }
            }
            if (vertical)
            {
                topMin = s_Top[first];
                bottomMin = lastMargin;
            }
            s_GroupTopMargin[g] = topMin;
            s_GroupBottom[g] = bottomMin;
            s_GroupMinH[g] = childMin;
            s_GroupMaxH[g] = Max(childMax, childMin);
        }

        static float Round(float value)
        {
            float floor = (float)Math.Floor(value);
            float fraction = value - floor;
            if (fraction != 0.5f)
                return fraction > 0.5f ? floor + 1f : floor;
            return (floor % 2f) == 0f ? floor : floor + 1f;
        }

        // Places group g's controls along (x, width) or across it.
        static void PlaceWidth(int g, float x, float width)
        {
            bool vertical = g % 2 == 0;
            int first = g * kPerGroup;
            int children = g + 1 < kGroups ? kPerGroup + 1 : kPerGroup;
            float scale = 0f;
            if (!vertical && s_GroupMinW[g] != s_GroupMaxW[g])
                scale = Mathf.Clamp((width - s_GroupMinW[g]) / (s_GroupMaxW[g] - s_GroupMinW[g]), 0f, 1f);
            float x0 = x - s_GroupLeft[g];
            float w0 = width + (s_GroupLeft[g] + s_GroupRight[g]);
            int lastMargin = 0;
            for (int c = 0; c < children; ++c)
            {
                bool inner = c == kPerGroup;
                float minW = inner ? s_GroupMinW[g + 1] : s_MinW[first + c];
                float maxW = inner ? s_GroupMaxW[g + 1] : s_MaxW[first + c];
                int left = inner ? s_GroupLeft[g + 1] : s_Left[first + c];
                int right = inner ? s_GroupRight[g + 1] : s_Right[first + c];
                float placedX, placedW;
                if (vertical)
                {
                    placedX = x0 + left;
                    placedW = Mathf.Clamp(w0 - (left + right), minW, maxW);
                }
                else
                {
                    x += c == 0 ? 0 : Max(lastMargin, left);
                    lastMargin = right;
                    float w = Mathf.Lerp(minW, maxW, scale);
                    placedX = Round(x);
                    placedW = Round(w);
                    x += w;
                }
                if (inner)
                    PlaceWidth(g + 1, placedX, placedW);
                else
                {
                    s_X[first + c] = placedX;
                    s_W[first + c] = placedW;
                }
            }
        }

        static void PlaceHeight(int g, float y, float height)
        {
            bool vertical = g % 2 == 0;
            int first = g * kPerGroup;
            int children = g + 1 < kGroups ? kPerGroup + 1 : kPerGroup;
            float scale = 0f;
            if (vertical && s_GroupMinH[g] != s_GroupMaxH[g])
                scale = Mathf.Clamp((height - s_GroupMinH[g]) / (s_GroupMaxH[g] - s_GroupMinH[g]), 0f, 1f);
            float y0 = y - s_GroupTopMargin[g];
            float h0 = height + (s_GroupTopMargin[g] + s_GroupBottom[g]);
            int lastMargin = 0;
            for (int c = 0; c < children; ++c)
            {
                bool inner = c == kPerGroup;
                float minH = inner ? s_GroupMinH[g + 1] : s_MinH[first + c];
                float maxH = inner ? s_GroupMaxH[g + 1] : s_MaxH[first + c];
                int top = inner ? s_GroupTopMargin[g + 1] : s_Top[first + c];
                int bottom = inner ? s_GroupBottom[g + 1] : s_Bottom[first + c];
                float placedY, placedH;
                if (!vertical)
                {
                    placedY = y0 + top;
                    placedH = Mathf.Clamp(h0 - (top + bottom), minH, maxH);
                }
                else
                {
                    y += c == 0 ? 0 : Max(lastMargin, top);
                    lastMargin = bottom;
                    float h = Mathf.Lerp(minH, maxH, scale);
                    placedY = Round(y);
                    placedH = Round(h);
                    y += h;
                }
                if (inner)
                    PlaceHeight(g + 1, placedY, placedH);
                else
                {
                    s_Y[first + c] = placedY;
                    s_H[first + c] = placedH;
                }
            }
        }

        public static int HandWritten(int calls)
        {
            for (int i = 0; i < calls; ++i)
            {
                MeasureWidth(0);
                PlaceWidth(0, 0f, Mathf.Min(1024f, s_GroupMaxW[0]));
                MeasureHeight(0);
                PlaceHeight(0, 0f, Mathf.Min(768f, s_GroupMaxH[0]));
            }
            return calls;
        }

        // A Repaint event's brackets around one script's OnGUI: the tree its
        // Layout event built is reused (the native side made the event a
        // repaint at GUI depth 1).
        public static int RepaintEvent(int calls)
        {
            for (int i = 0; i < calls; ++i)
            {
                GUIUtility.BeginGUI(0, 1, 1);
                GUIUtility.EndGUI(1);
            }
            return calls;
        }

        // The tree as Layout events build it, for script 1's cache; answers
        // the skin the passes make current (there are no built-in resources).
        public static GUISkin InstallTree()
        {
            LayoutCache cache = GUILayoutUtility.SelectIDList(1, false);
            cache.topLevel = s_Tree;
            cache.layoutGroups.Clear();
            cache.layoutGroups.Push(s_Tree);
            s_Skin = ScriptableObject.CreateInstance<GUISkin>();
            return s_Skin;
        }

        static GUISkin s_Skin;

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}

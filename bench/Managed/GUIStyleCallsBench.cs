using System;
using System.Runtime.CompilerServices;
using TavixEngine;

namespace TavixBench
{
    // The style members GUI code calls per control, against loops around the
    // internal calls they are made of, with the same arguments
    // (bench/script_gui_style.cpp). Each returns a sum so no call is dropped.
    public static class GUIStyleCallsBench
    {
        static GUIStyle s_Style;
        static GUIContent s_Content;

        // The measured style and label, kept in statics for the run.
        public static void Build()
        {
            s_Style = new GUIStyle();
            RectOffset padding = s_Style.padding;
            padding.left = 3;
            padding.right = 3;
            padding.top = 2;
            padding.bottom = 2;
            s_Content = new GUIContent("Label 07");
        }

        public static int FixedWidth(int calls)
        {
            GUIStyle style = s_Style;
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                sum += style.fixedWidth;
                style.fixedWidth = i & 7;
            }
            return (int)sum;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float EmptyGet(GUIStyle style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmptySet(GUIStyle style, float value);

        public static int FixedWidthEmpty(int calls)
        {
            GUIStyle style = s_Style;
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                sum += EmptyGet(style);
                EmptySet(style, i & 7);
            }
            return (int)sum;
        }

        public static int CalcSize(int calls)
        {
            GUIStyle style = s_Style;
            GUIContent content = s_Content;
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
                sum += style.CalcSize(content).x;
            return (int)sum;
        }

        public static int CalcSizeInternal(int calls)
        {
            IntPtr style = s_Style.m_Ptr;
            GUIContent content = s_Content;
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                Vector2 size;
                GUIStyle.Internal_CalcSize(style, content, out size);
                sum += size.x;
            }
            return (int)sum;
        }

        public static GUIStyle style
        {
            get { return s_Style; }
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}

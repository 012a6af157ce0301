using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The displays the device drives. Native code replaces the list by name
    // (RecreateDisplayList) when the set of displays changes, then reports it
    // (FireDisplaysUpdated). Until then the list holds one display, handle 0,
    // which is also the main one.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Display
    {
        public delegate void DisplaysUpdatedDelegate();

        // The native display (0 for the default display).
        internal IntPtr m_NativeDisplay;

        public static Display[] displays = new Display[] { new Display() };
        static Display s_MainDisplay = displays[0];
        public static event DisplaysUpdatedDelegate onDisplaysUpdated = null;

        internal Display()
        {
            m_NativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            m_NativeDisplay = nativeDisplay;
        }

        public static Display main
        {
            get { return s_MainDisplay; }
        }

        // A new list, one display per handle; the first becomes the main one.
        // An empty array is stored before indexing it raises
        // IndexOutOfRangeException; a null array raises NullReferenceException.
        internal static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
            displays = new Display[nativeDisplays.Length];
            for (int i = 0; i < nativeDisplays.Length; ++i)
                displays[i] = new Display(nativeDisplays[i]);
            s_MainDisplay = displays[0];
        }

        internal static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A native-handle class: the first field holds the native record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationCurve
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // The native value lives as long as the managed object.
        public AnimationCurve(params Keyframe[] keys) { Init(keys); }
        public AnimationCurve() { Init(null); }

        // The compiler wraps the body in try/finally: the base finaliser runs
        // even when Cleanup throws, and the exception goes on afterwards.
        ~AnimationCurve() { Cleanup(); }
    }
}

using System;

namespace TavixEngine
{
    // A handle holding one native pointer, equal to another exactly when the
    // pointers are equal (a null handle counts as the zero pointer).
    public sealed class NativeHandle
    {
        readonly IntPtr m_Ptr;

        public NativeHandle(IntPtr pointer)
        {
            m_Ptr = pointer;
        }

        public IntPtr pointer
        {
            get { return m_Ptr; }
        }

        static IntPtr PointerOf(NativeHandle handle)
        {
            return ReferenceEquals(handle, null) ? IntPtr.Zero : handle.m_Ptr;
        }

        public override bool Equals(object other)
        {
            if (other != null && !(other is NativeHandle))
                return false;
            return m_Ptr == PointerOf((NativeHandle)other);
        }

        public override int GetHashCode()
        {
            return m_Ptr.GetHashCode();
        }

        public static bool operator ==(NativeHandle a, NativeHandle b)
        {
            return PointerOf(a) == PointerOf(b);
        }

        public static bool operator !=(NativeHandle a, NativeHandle b)
        {
            return !(a == b);
        }
    }
}

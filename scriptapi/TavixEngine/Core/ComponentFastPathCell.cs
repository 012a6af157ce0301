using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The typed component lookup's result cell: the reference native code
    // fills, then one pointer-sized word. The native search is given the
    // word's address and stores the component (or null) one pointer before
    // it, so the lookup needs neither an out parameter of type object nor a
    // cast, and allocates nothing.
    [StructLayout(LayoutKind.Sequential)]
    internal struct ComponentFastPathCell<T>
    {
        public T result;
        public IntPtr onePointerFurther;
    }
}

using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A set of the 32 layers, bit n for layer n: one 32-bit word on both
    // sides, stored as a bit field. It converts to and from int unchanged,
    // so a mask field can be passed wherever a query takes a layer mask.
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask
    {
        int m_Mask;

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    }
}

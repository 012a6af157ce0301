using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A sorting layer, named by its unique identifier; it crosses to native
    // code as that one word.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct SortingLayer
    {
#pragma warning disable 169, 649
        int m_Id;
#pragma warning restore 169, 649
    }
}

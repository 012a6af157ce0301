using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // Names TavixEngine.Mesh::Clear but for the letter case of the class.
    public static class mesh
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Clear(bool keepVertexLayout);
    }
}

namespace TavixTests
{
    public static class CaseMismatch
    {
        // "resolved", or the class of the exception the call raised.
        public static string Call()
        {
            try { TavixEngine.mesh.Clear(true); return "resolved"; }
            catch (Exception e) { return e.GetType().FullName; }
        }
    }
}

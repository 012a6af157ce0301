using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The managed face of an engine object. Native code writes both fields
    // when it binds the wrapper and clears m_CachedPtr when the engine
    // object is destroyed; script code never writes them. Sequential layout
    // keeps them at offsets 16 and 24, where native code reads them.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
#pragma warning disable 649
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }
    }
}

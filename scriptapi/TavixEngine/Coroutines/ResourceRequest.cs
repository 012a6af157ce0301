using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The asynchronous loading of a resource. Native code fills the fields
    // after the operation (in this order); the asset is loaded by path again.
    [StructLayout(LayoutKind.Sequential)]
    public class ResourceRequest : AsyncOperation
    {
#pragma warning disable 649
        internal string m_Path;
        internal Type m_Type;
#pragma warning restore 649

        public ResourceRequest()
        {
        }

        public Object asset
        {
            get { return Resources.Load(m_Path, m_Type); }
        }
    }
}

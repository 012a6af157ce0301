using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The asynchronous loading of an asset of a bundle. Native code fills the
    // fields after the operation (in this order); the results are asked of
    // the bundle again.
    [StructLayout(LayoutKind.Sequential)]
    public class AssetBundleRequest : AsyncOperation
    {
#pragma warning disable 649
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;
#pragma warning restore 649

        public Object asset
        {
            get { return m_AssetBundle.LoadAsset(m_Path, m_Type); }
        }

        public Object[] allAssets
        {
            get { return m_AssetBundle.LoadAssetWithSubAssets_Internal(m_Path, m_Type); }
        }
    }
}

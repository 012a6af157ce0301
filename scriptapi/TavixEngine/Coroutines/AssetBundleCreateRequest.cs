using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The loading of an asset bundle; assetBundle is null until it is loaded.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AssetBundleCreateRequest : AsyncOperation
    {
    }
}

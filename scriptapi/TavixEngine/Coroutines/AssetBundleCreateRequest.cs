using System;

namespace TavixEngine
{
    // Shell of an asynchronous load; its native operation is the base's.
    public partial class AssetBundleCreateRequest : AsyncOperation
    {
    }
}

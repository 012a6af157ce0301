using System;

namespace TavixEngine
{
    // An asset holding text or raw bytes; its text is native.
    public partial class TextAsset : Object
    {
    }
}

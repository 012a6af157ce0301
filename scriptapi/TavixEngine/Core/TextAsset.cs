using System;

namespace TavixEngine
{
    // An asset holding text or raw bytes.
    public class TextAsset : Object
    {
    }
}

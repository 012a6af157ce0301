using System;

namespace TavixEngine
{
    // A shader asset. Scripts use it for the property numbers: a name becomes
    // the number the material calls take (Shader.PropertyToID, a native).
    public sealed partial class Shader : Object
    {
    }
}

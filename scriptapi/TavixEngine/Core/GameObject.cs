using System;

namespace TavixEngine
{
    // The engine object that carries components.
    public sealed partial class GameObject : Object
    {
    }
}

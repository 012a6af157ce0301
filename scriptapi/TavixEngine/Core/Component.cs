using System;

namespace TavixEngine
{
    // An engine object attached to a game object.
    public partial class Component : Object
    {
    }
}

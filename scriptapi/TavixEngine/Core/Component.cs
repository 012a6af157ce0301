using System;

namespace TavixEngine
{
    // An engine object attached to a game object.
    public class Component : Object
    {
    }
}

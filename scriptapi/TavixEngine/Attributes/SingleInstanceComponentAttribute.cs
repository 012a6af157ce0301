using System;

namespace TavixEngine
{
    // At most one component of the class (or of a class derived from it)
    // per game object. Read from the class that carries it, not inherited.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SingleInstanceComponentAttribute : Attribute
    {
    }
}

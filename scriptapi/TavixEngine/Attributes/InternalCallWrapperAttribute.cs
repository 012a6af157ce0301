using System;

namespace TavixEngine
{
    // Marks a member bound to a native function of the engine.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class InternalCallWrapperAttribute : Attribute
    {
    }
}

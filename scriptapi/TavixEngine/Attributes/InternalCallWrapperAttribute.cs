using System;

namespace TavixEngine
{
    // Marks a member bound to a native function by internal-call name (the
    // generated extern declarations carry it).
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class InternalCallWrapperAttribute : Attribute
    {
    }
}

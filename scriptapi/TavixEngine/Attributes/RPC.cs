using System;

namespace TavixEngine
{
    // A marker the engine tests for by class.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class RPC : Attribute
    {
    }
}

using System;

namespace TavixEngine
{
    // A marker the engine tests for by class.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SharedBetweenAnimatorsAttribute : Attribute
    {
    }
}

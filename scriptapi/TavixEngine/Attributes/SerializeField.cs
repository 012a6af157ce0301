using System;

namespace TavixEngine
{
    // A marker the engine tests for by class.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }
}

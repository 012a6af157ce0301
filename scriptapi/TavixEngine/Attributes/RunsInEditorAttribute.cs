using System;

namespace TavixEngine
{
    // The class's messages also run outside play mode.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class RunsInEditorAttribute : Attribute
    {
    }
}

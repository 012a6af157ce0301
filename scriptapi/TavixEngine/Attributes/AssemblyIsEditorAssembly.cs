using System;

namespace TavixEngine
{
    // A marker the engine tests for by class.
    [AttributeUsage(AttributeTargets.Assembly)]
    public sealed class AssemblyIsEditorAssembly : Attribute
    {
    }
}

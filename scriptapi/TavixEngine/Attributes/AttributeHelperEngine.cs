using System;

namespace TavixEngine
{
    // Shell: the component-attribute queries native code calls by name.
    public sealed class AttributeHelperEngine
    {
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            return null;
        }

        static Type[] GetRequiredComponents(Type klass)
        {
            return null;
        }

        static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}

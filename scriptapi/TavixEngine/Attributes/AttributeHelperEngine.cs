using System;
using System.Collections.Generic;

namespace TavixEngine
{
    // Answers what native code cannot read itself: the component attributes
    // of a script class. The engine calls the three queries by name when
    // components are added and scripts are loaded. Each walks the class and
    // its bases up to, not including, MonoBehaviour, reading every class's
    // own attributes only.
    internal static class AttributeHelperEngine
    {
        static readonly Type s_SingleInstanceAttribute = typeof(SingleInstanceComponentAttribute);
        static readonly Type s_RunsInEditorAttribute = typeof(RunsInEditorAttribute);
        static readonly Type s_DependsOnAttribute = typeof(DependsOnComponentAttribute);

        // The most basic class of the chain that forbids several instances
        // per game object, or null.
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            var chain = new Stack<Type>();
            for (; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
                chain.Push(type);
            while (chain.Count > 0)
            {
                Type candidate = chain.Pop();
                if (candidate.GetCustomAttributes(s_SingleInstanceAttribute, false).Length != 0)
                    return candidate;
            }
            return null;
        }

        // The component types the class and its bases require, the class's own
        // first; null when there are none. A class deriving directly from
        // MonoBehaviour with a single attribute gets that attribute's three
        // slots as they are, nulls included.
        static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                var attributes = (DependsOnComponentAttribute[])klass.GetCustomAttributes(s_DependsOnAttribute, false);
                Type parent = klass.BaseType;
                foreach (DependsOnComponentAttribute attribute in attributes)
                {
                    if (required == null && attributes.Length == 1 && parent == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
            }
            return required == null ? null : required.ToArray();
        }

        // Whether the class or a base runs its messages outside play mode.
        static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                if (klass.GetCustomAttributes(s_RunsInEditorAttribute, false).Length != 0)
                    return true;
            }
            return false;
        }
    }
}

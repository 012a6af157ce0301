using System;

namespace TavixEngine
{
    // A component class needs components of these types on its game object:
    // adding it adds them first, and they cannot be removed while it is
    // there. Unused type slots stay null.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class DependsOnComponentAttribute : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public DependsOnComponentAttribute(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public DependsOnComponentAttribute(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public DependsOnComponentAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }
}

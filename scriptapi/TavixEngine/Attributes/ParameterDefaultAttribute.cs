using System;

namespace TavixEngine
{
    // The default value of a method parameter, as text ("true", "false", "0").
    [AttributeUsage(AttributeTargets.Parameter | AttributeTargets.GenericParameter)]
    public class ParameterDefaultAttribute : Attribute
    {
        readonly string m_Value;

        public ParameterDefaultAttribute(string value)
        {
            m_Value = value;
        }

        public string Value
        {
            get { return m_Value; }
        }

        public override bool Equals(object other)
        {
            ParameterDefaultAttribute attribute = other as ParameterDefaultAttribute;
            if (attribute == null || attribute.GetType() != GetType())
                return false;
            if (m_Value == null)
                return attribute.m_Value == null;
            return m_Value.Equals(attribute.m_Value);
        }

        public override int GetHashCode()
        {
            return m_Value == null ? base.GetHashCode() : m_Value.GetHashCode();
        }
    }
}

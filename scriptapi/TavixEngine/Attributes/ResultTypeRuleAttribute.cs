using System;

namespace TavixEngine
{
    // Marks a method with the rule by which its result type follows from its
    // arguments; only tools read it.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class ResultTypeRuleAttribute : Attribute
    {
        readonly string m_Rule;

        public ResultTypeRuleAttribute(ResultTypeRule rule)
        {
            m_Rule = rule.ToString();
        }

        public ResultTypeRuleAttribute(string rule)
        {
            m_Rule = rule;
        }

        public override string ToString()
        {
            return m_Rule;
        }
    }
}

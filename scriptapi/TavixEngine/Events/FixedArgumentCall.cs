using System;
using System.Reflection;

namespace TavixEngine.Events
{
    // A serialized call's method with its stored argument: the raise's own
    // arguments are ignored.
    internal class FixedArgumentCall<T> : ListenerCall<T>
    {
        // Made before the base constructor runs.
        readonly object[] m_StoredArgument = new object[1];

        public FixedArgumentCall(Object target, MethodInfo method, T argument) : base(target, method)
        {
            m_StoredArgument[0] = argument;
        }

        public override void Invoke(object[] args)
        {
            base.Invoke(m_StoredArgument);
        }
    }
}

using System;
using System.Reflection;

namespace TavixEngine.Events
{
    // A call of a delegate taking the event's arguments (none to four). A
    // typed call checks the raise's arguments first: their count, then each
    // one's type (null passes; a null for a value-type parameter raises
    // NullReferenceException when it is unboxed). The parameterless call
    // ignores its arguments.
    internal class ListenerCall : BaseListenerCall
    {
        TavixAction m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction)Delegate.CreateDelegate(typeof(TavixAction), target, method);
        }

        public ListenerCall(TavixAction action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            if (m_Delegate != null && CanInvoke(m_Delegate))
                m_Delegate();
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    internal class ListenerCall<T0> : BaseListenerCall
    {
        TavixAction<T0> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction<T0>)Delegate.CreateDelegate(typeof(TavixAction<T0>), target, method);
        }

        public ListenerCall(TavixAction<T0> action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 1);
            CheckArgumentType<T0>(args[0]);
            if (m_Delegate != null && CanInvoke(m_Delegate))
                m_Delegate((T0)args[0]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    internal class ListenerCall<T0, T1> : BaseListenerCall
    {
        TavixAction<T0, T1> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction<T0, T1>)Delegate.CreateDelegate(typeof(TavixAction<T0, T1>), target, method);
        }

        public ListenerCall(TavixAction<T0, T1> action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 2);
            CheckArgumentType<T0>(args[0]);
            CheckArgumentType<T1>(args[1]);
            if (m_Delegate != null && CanInvoke(m_Delegate))
                m_Delegate((T0)args[0], (T1)args[1]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    internal class ListenerCall<T0, T1, T2> : BaseListenerCall
    {
        TavixAction<T0, T1, T2> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction<T0, T1, T2>)Delegate.CreateDelegate(typeof(TavixAction<T0, T1, T2>), target, method);
        }

        public ListenerCall(TavixAction<T0, T1, T2> action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 3);
            CheckArgumentType<T0>(args[0]);
            CheckArgumentType<T1>(args[1]);
            CheckArgumentType<T2>(args[2]);
            if (m_Delegate != null && CanInvoke(m_Delegate))
                m_Delegate((T0)args[0], (T1)args[1], (T2)args[2]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }

    internal class ListenerCall<T0, T1, T2, T3> : BaseListenerCall
    {
        TavixAction<T0, T1, T2, T3> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction<T0, T1, T2, T3>)Delegate.CreateDelegate(typeof(TavixAction<T0, T1, T2, T3>), target, method);
        }

        public ListenerCall(TavixAction<T0, T1, T2, T3> action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 4);
            CheckArgumentType<T0>(args[0]);
            CheckArgumentType<T1>(args[1]);
            CheckArgumentType<T2>(args[2]);
            CheckArgumentType<T3>(args[3]);
            if (m_Delegate != null && CanInvoke(m_Delegate))
                m_Delegate((T0)args[0], (T1)args[1], (T2)args[2], (T3)args[3]);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }
}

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
            SetInvokeTarget(m_Delegate);
        }

        public ListenerCall(TavixAction action)
        {
            m_Delegate += action;
            SetInvokeTarget(m_Delegate);
        }

        public override void Invoke(object[] args)
        {
            if (m_Delegate != null && CanInvoke())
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
        readonly Type m_Type0 = typeof(T0);

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += (TavixAction<T0>)Delegate.CreateDelegate(typeof(TavixAction<T0>), target, method);
            SetInvokeTarget(m_Delegate);
        }

        public ListenerCall(TavixAction<T0> action)
        {
            m_Delegate += action;
            SetInvokeTarget(m_Delegate);
        }

        public override void Invoke(object[] args)
        {
            if (args.Length != 1)
                ThrowArgumentCount(args, 1);
            object arg0 = args[0];
            // The exact type answers most raises with one reference compare
            // (Type's operators are calls the JIT does not inline).
            if (arg0 != null && (object)arg0.GetType() != (object)m_Type0 && !(arg0 is T0))
                ThrowArgumentType(arg0, typeof(T0));
            InvokeTyped((T0)arg0);
        }

        // The event's own raise: its argument is a T0 already, so it needs
        // neither the checks nor the cast.
        internal void InvokeTyped(T0 arg0)
        {
            if (m_Delegate != null && CanInvoke())
                m_Delegate(arg0);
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
            SetInvokeTarget(m_Delegate);
        }

        public ListenerCall(TavixAction<T0, T1> action)
        {
            m_Delegate += action;
            SetInvokeTarget(m_Delegate);
        }

        public override void Invoke(object[] args)
        {
            if (args.Length != 2)
                ThrowArgumentCount(args, 2);
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T0))
                ThrowArgumentType(arg0, typeof(T0));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T1))
                ThrowArgumentType(arg1, typeof(T1));
            InvokeTyped((T0)arg0, (T1)arg1);
        }

        // The event's own raise: its arguments are typed already.
        internal void InvokeTyped(T0 arg0, T1 arg1)
        {
            if (m_Delegate != null && CanInvoke())
                m_Delegate(arg0, arg1);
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
            SetInvokeTarget(m_Delegate);
        }

        public ListenerCall(TavixAction<T0, T1, T2> action)
        {
            m_Delegate += action;
            SetInvokeTarget(m_Delegate);
        }

        public override void Invoke(object[] args)
        {
            if (args.Length != 3)
                ThrowArgumentCount(args, 3);
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T0))
                ThrowArgumentType(arg0, typeof(T0));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T1))
                ThrowArgumentType(arg1, typeof(T1));
            object arg2 = args[2];
            if (arg2 != null && !(arg2 is T2))
                ThrowArgumentType(arg2, typeof(T2));
            InvokeTyped((T0)arg0, (T1)arg1, (T2)arg2);
        }

        // The event's own raise: its arguments are typed already.
        internal void InvokeTyped(T0 arg0, T1 arg1, T2 arg2)
        {
            if (m_Delegate != null && CanInvoke())
                m_Delegate(arg0, arg1, arg2);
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
            SetInvokeTarget(m_Delegate);
        }

        public ListenerCall(TavixAction<T0, T1, T2, T3> action)
        {
            m_Delegate += action;
            SetInvokeTarget(m_Delegate);
        }

        public override void Invoke(object[] args)
        {
            if (args.Length != 4)
                ThrowArgumentCount(args, 4);
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T0))
                ThrowArgumentType(arg0, typeof(T0));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T1))
                ThrowArgumentType(arg1, typeof(T1));
            object arg2 = args[2];
            if (arg2 != null && !(arg2 is T2))
                ThrowArgumentType(arg2, typeof(T2));
            object arg3 = args[3];
            if (arg3 != null && !(arg3 is T3))
                ThrowArgumentType(arg3, typeof(T3));
            InvokeTyped((T0)arg0, (T1)arg1, (T2)arg2, (T3)arg3);
        }

        // The event's own raise: its arguments are typed already.
        internal void InvokeTyped(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            if (m_Delegate != null && CanInvoke())
                m_Delegate(arg0, arg1, arg2, arg3);
        }

        public override bool Matches(object target, MethodInfo method)
        {
            return m_Delegate != null && m_Delegate.Target == target && m_Delegate.Method.Equals(method);
        }
    }
}

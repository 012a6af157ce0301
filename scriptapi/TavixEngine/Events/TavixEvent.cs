using System;
using System.Reflection;

namespace TavixEngine.Events
{
    // Script events taking none to four arguments. A raise stores its
    // arguments (value types boxed; by the one-argument event only for calls
    // that take them untyped) in one array the event keeps and reuses,
    // so a nested raise of the same event replaces them for the outer raise's
    // later listeners too. The parameterless event removes listeners through
    // the base's RemoveListener(target, method).
    [Serializable]
    public class TavixEvent : TavixEventBase
    {
        readonly object[] m_RaiseArguments = new object[0];

        public TavixEvent()
        {
        }

        public void AddListener(TavixAction call)
        {
            AddRuntimeCall(new ListenerCall(call));
        }

        // The shared walk, not the typed events' prepared calls: with no
        // argument to check or cast, preparing saves only a well-predicted
        // virtual call and its per-listener version check cost more.
        public void Invoke()
        {
            base.Invoke(m_RaiseArguments);
        }

        internal override MethodInfo FindMethodByName(string name, object targetObject)
        {
            return GetValidMethod(targetObject, name, new Type[0]);
        }

        internal override BaseListenerCall CreateCall(object targetObject, MethodInfo method)
        {
            return new ListenerCall(targetObject, method);
        }
    }

    [Serializable]
    public class TavixEvent<T0> : TavixEventBase
    {
        readonly object[] m_RaiseArguments = new object[1];
        // The shared argument slot, typed.
        T0 m_Argument0;
        PreparedCalls<ListenerCall<T0>> m_Prepared;

        public TavixEvent()
        {
        }

        public void AddListener(TavixAction<T0> call)
        {
            AddRuntimeCall(new ListenerCall<T0>(call));
        }

        public void RemoveListener(TavixAction<T0> call)
        {
            RemoveListener(call.Target, call.Method);
        }

        // Walks the snapshot by index as Invoke(args) does: a nested raise
        // may rebuild it (and replace the argument) under this one. The
        // argument goes into the shared array only for a call that takes it
        // untyped, so raising a value to typed listeners boxes nothing: UI
        // controls raise their floats and positions every frame they move.
        public void Invoke(T0 arg0)
        {
            m_Argument0 = arg0;
            ListenerCallList calls = PrepareRaise();
            for (int i = 0; i < calls.snapshotCount; ++i)
            {
                if (m_Prepared.version != calls.snapshotVersion)
                    m_Prepared.Prepare(calls);
                ListenerCall<T0> typed = m_Prepared.calls[i];
                if (typed != null)
                {
                    typed.InvokeTyped(m_Argument0);
                }
                else
                {
                    m_RaiseArguments[0] = m_Argument0;
                    calls.snapshot[i].Invoke(m_RaiseArguments);
                }
            }
        }

        internal override MethodInfo FindMethodByName(string name, object targetObject)
        {
            return GetValidMethod(targetObject, name, new Type[] { typeof(T0) });
        }

        internal override BaseListenerCall CreateCall(object targetObject, MethodInfo method)
        {
            return new ListenerCall<T0>(targetObject, method);
        }
    }

    [Serializable]
    public class TavixEvent<T0, T1> : TavixEventBase
    {
        readonly object[] m_RaiseArguments = new object[2];
        // The shared argument slots, typed.
        T0 m_Argument0;
        T1 m_Argument1;
        PreparedCalls<ListenerCall<T0, T1>> m_Prepared;

        public TavixEvent()
        {
        }

        public void AddListener(TavixAction<T0, T1> call)
        {
            AddRuntimeCall(new ListenerCall<T0, T1>(call));
        }

        public void RemoveListener(TavixAction<T0, T1> call)
        {
            RemoveListener(call.Target, call.Method);
        }

        // As the one-argument raise.
        public void Invoke(T0 arg0, T1 arg1)
        {
            m_RaiseArguments[0] = arg0;
            m_RaiseArguments[1] = arg1;
            m_Argument0 = arg0;
            m_Argument1 = arg1;
            ListenerCallList calls = PrepareRaise();
            for (int i = 0; i < calls.snapshotCount; ++i)
            {
                if (m_Prepared.version != calls.snapshotVersion)
                    m_Prepared.Prepare(calls);
                ListenerCall<T0, T1> typed = m_Prepared.calls[i];
                if (typed != null)
                    typed.InvokeTyped(m_Argument0, m_Argument1);
                else
                    calls.snapshot[i].Invoke(m_RaiseArguments);
            }
        }

        internal override MethodInfo FindMethodByName(string name, object targetObject)
        {
            return GetValidMethod(targetObject, name, new Type[] { typeof(T0), typeof(T1) });
        }

        internal override BaseListenerCall CreateCall(object targetObject, MethodInfo method)
        {
            return new ListenerCall<T0, T1>(targetObject, method);
        }
    }

    [Serializable]
    public class TavixEvent<T0, T1, T2> : TavixEventBase
    {
        readonly object[] m_RaiseArguments = new object[3];
        // The shared argument slots, typed.
        T0 m_Argument0;
        T1 m_Argument1;
        T2 m_Argument2;
        PreparedCalls<ListenerCall<T0, T1, T2>> m_Prepared;

        public TavixEvent()
        {
        }

        public void AddListener(TavixAction<T0, T1, T2> call)
        {
            AddRuntimeCall(new ListenerCall<T0, T1, T2>(call));
        }

        public void RemoveListener(TavixAction<T0, T1, T2> call)
        {
            RemoveListener(call.Target, call.Method);
        }

        // As the one-argument raise.
        public void Invoke(T0 arg0, T1 arg1, T2 arg2)
        {
            m_RaiseArguments[0] = arg0;
            m_RaiseArguments[1] = arg1;
            m_RaiseArguments[2] = arg2;
            m_Argument0 = arg0;
            m_Argument1 = arg1;
            m_Argument2 = arg2;
            ListenerCallList calls = PrepareRaise();
            for (int i = 0; i < calls.snapshotCount; ++i)
            {
                if (m_Prepared.version != calls.snapshotVersion)
                    m_Prepared.Prepare(calls);
                ListenerCall<T0, T1, T2> typed = m_Prepared.calls[i];
                if (typed != null)
                    typed.InvokeTyped(m_Argument0, m_Argument1, m_Argument2);
                else
                    calls.snapshot[i].Invoke(m_RaiseArguments);
            }
        }

        internal override MethodInfo FindMethodByName(string name, object targetObject)
        {
            return GetValidMethod(targetObject, name, new Type[] { typeof(T0), typeof(T1), typeof(T2) });
        }

        internal override BaseListenerCall CreateCall(object targetObject, MethodInfo method)
        {
            return new ListenerCall<T0, T1, T2>(targetObject, method);
        }
    }

    [Serializable]
    public class TavixEvent<T0, T1, T2, T3> : TavixEventBase
    {
        readonly object[] m_RaiseArguments = new object[4];
        // The shared argument slots, typed.
        T0 m_Argument0;
        T1 m_Argument1;
        T2 m_Argument2;
        T3 m_Argument3;
        PreparedCalls<ListenerCall<T0, T1, T2, T3>> m_Prepared;

        public TavixEvent()
        {
        }

        public void AddListener(TavixAction<T0, T1, T2, T3> call)
        {
            AddRuntimeCall(new ListenerCall<T0, T1, T2, T3>(call));
        }

        public void RemoveListener(TavixAction<T0, T1, T2, T3> call)
        {
            RemoveListener(call.Target, call.Method);
        }

        // As the one-argument raise.
        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            m_RaiseArguments[0] = arg0;
            m_RaiseArguments[1] = arg1;
            m_RaiseArguments[2] = arg2;
            m_RaiseArguments[3] = arg3;
            m_Argument0 = arg0;
            m_Argument1 = arg1;
            m_Argument2 = arg2;
            m_Argument3 = arg3;
            ListenerCallList calls = PrepareRaise();
            for (int i = 0; i < calls.snapshotCount; ++i)
            {
                if (m_Prepared.version != calls.snapshotVersion)
                    m_Prepared.Prepare(calls);
                ListenerCall<T0, T1, T2, T3> typed = m_Prepared.calls[i];
                if (typed != null)
                    typed.InvokeTyped(m_Argument0, m_Argument1, m_Argument2, m_Argument3);
                else
                    calls.snapshot[i].Invoke(m_RaiseArguments);
            }
        }

        internal override MethodInfo FindMethodByName(string name, object targetObject)
        {
            return GetValidMethod(targetObject, name, new Type[] { typeof(T0), typeof(T1), typeof(T2), typeof(T3) });
        }

        internal override BaseListenerCall CreateCall(object targetObject, MethodInfo method)
        {
            return new ListenerCall<T0, T1, T2, T3>(targetObject, method);
        }
    }
}

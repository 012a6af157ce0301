using System;
using System.Reflection;
using TavixEngine.Serialization;

namespace TavixEngine.Events
{
    // A call stored with the data of the event's owner: a target engine
    // object, a method name, how the method gets its argument, the fixed
    // argument and whether the call is on. Built into a listener call when
    // the event rebuilds its serialized calls.
    [Serializable]
    internal class SerializedCall
    {
        [FormerlySerializedAs("instance")]
        [SerializeField]
        internal Object m_Target;
        [FormerlySerializedAs("methodName")]
        [SerializeField]
        internal string m_MethodName;
        [FormerlySerializedAs("mode")]
        [SerializeField]
        internal SerializedCallMode m_Mode = SerializedCallMode.FromEvent;
        [FormerlySerializedAs("arguments")]
        [SerializeField]
        internal CallArguments m_Arguments = new CallArguments();
        [FormerlySerializedAs("m_Enabled")]
        [FormerlySerializedAs("enabled")]
        [SerializeField]
        internal SerializedCallState m_CallState = SerializedCallState.RuntimeOnly;

        public Object target
        {
            get { return m_Target; }
        }

        public string methodName
        {
            get { return m_MethodName; }
        }

        public SerializedCallMode mode
        {
            get { return m_Mode; }
        }

        public CallArguments arguments
        {
            get { return m_Arguments; }
        }

        public SerializedCallState callState
        {
            get { return m_CallState; }
        }

        // A live target and a method name.
        public bool IsCallable()
        {
            return m_Target != null && !string.IsNullOrEmpty(m_MethodName);
        }

        // The listener call of this entry for the event, or null when it is
        // off, its method is not found or its mode is unknown.
        public BaseListenerCall CreateListenerCall(TavixEventBase owner)
        {
            if (owner == null || m_CallState == SerializedCallState.Off)
                return null;
            MethodInfo method = owner.FindSerializedCallMethod(this);
            if (method == null)
                return null;
            CallArguments arguments = m_Arguments != null ? m_Arguments : new CallArguments();
            switch (m_Mode)
            {
                case SerializedCallMode.FromEvent:
                    return owner.CreateCall(m_Target, method);
                case SerializedCallMode.Void:
                    return new ListenerCall(m_Target, method);
                case SerializedCallMode.Object:
                    return CreateObjectArgumentCall(method, arguments);
                case SerializedCallMode.Int:
                    return new FixedArgumentCall<int>(m_Target, method, arguments.intArgument);
                case SerializedCallMode.Float:
                    return new FixedArgumentCall<float>(m_Target, method, arguments.floatArgument);
                case SerializedCallMode.String:
                    return new FixedArgumentCall<string>(m_Target, method, arguments.stringArgument);
                case SerializedCallMode.Bool:
                    return new FixedArgumentCall<bool>(m_Target, method, arguments.boolArgument);
                default:
                    return null;
            }
        }

        // A fixed-argument call closed over the stored parameter type at run
        // time. A stored object of another class is passed as null, alive or
        // not: the constructor could not take it.
        BaseListenerCall CreateObjectArgumentCall(MethodInfo method, CallArguments arguments)
        {
            Type argumentType = TavixEventBase.ResolveObjectArgumentType(arguments.objectArgumentAssemblyTypeName);
            Type callType;
            try
            {
                callType = typeof(FixedArgumentCall<>).MakeGenericType(argumentType);
            }
            catch (ArgumentException)
            {
                return null;
            }
            ConstructorInfo constructor = callType.GetConstructor(new Type[] { typeof(Object), typeof(MethodInfo), argumentType });
            if (constructor == null)
                return null;
            Object argument = arguments.objectArgument;
            if (!ReferenceEquals(argument, null) && !argumentType.IsAssignableFrom(argument.GetType()))
                argument = null;
            return constructor.Invoke(new object[] { m_Target, method, argument }) as BaseListenerCall;
        }
    }
}

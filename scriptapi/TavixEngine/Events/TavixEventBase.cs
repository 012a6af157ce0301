using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using TavixEngine.Serialization;

namespace TavixEngine.Events
{
    // The base of script events. A raise calls every serialized call first,
    // in stored order, then every run-time listener, in the order added. The
    // serialized calls are resolved by name once per rebuild: after
    // construction and after every deserialization the event is dirty, and
    // its next raise builds them again.
    [Serializable]
    public abstract class TavixEventBase : ISerializationCallbackReceiver
    {
        // The engine assembly's full name, where stored parameter types are
        // looked for first.
        const string kEngineAssemblyName = "TavixEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

        ListenerCallList m_CallList;
        [FormerlySerializedAs("m_PersistentListeners")]
        [SerializeField]
        SerializedCallGroup m_SerializedCalls;
        [SerializeField]
        string m_EventTypeName;
        bool m_PersistentDirty = true;

        protected TavixEventBase()
        {
            m_PersistentDirty = true;
            m_CallList = new ListenerCallList();
            m_SerializedCalls = new SerializedCallGroup();
            m_EventTypeName = GetType().AssemblyQualifiedName;
        }

        internal SerializedCallGroup serializedCalls
        {
            get { return m_SerializedCalls; }
        }

        // The assembly-qualified name of the event's run-time type.
        internal string eventTypeName
        {
            get { return m_EventTypeName; }
        }

        // The method a serialized call of mode FromEvent names: one taking the
        // event's own argument types.
        internal abstract MethodInfo FindMethodByName(string name, object targetObject);

        // A run-time call of the event's arity for the target's method.
        internal abstract BaseListenerCall CreateCall(object targetObject, MethodInfo method);

        public void OnBeforeSerialize()
        {
        }

        public void OnAfterDeserialize()
        {
            MarkPersistentCallsDirty();
            m_EventTypeName = GetType().AssemblyQualifiedName;
        }

        // Drops the built calls; the next raise builds them from the
        // serialized calls again (their fields' current values).
        public void MarkPersistentCallsDirty()
        {
            m_CallList.ClearPersistentCalls();
            m_PersistentDirty = true;
        }

        void RebuildPersistentCalls()
        {
            if (!m_PersistentDirty)
                return;
            m_SerializedCalls.BuildCalls(m_CallList, this);
            m_PersistentDirty = false;
        }

        internal void AddRuntimeCall(BaseListenerCall call)
        {
            m_CallList.AddRuntimeCall(call);
        }

        // Removes every run-time listener bound to this target object and
        // method, however often it was added; serialized calls stay.
        public void RemoveListener(object targetObject, MethodInfo method)
        {
            m_CallList.RemoveListener(targetObject, method);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        protected void Invoke(object[] args)
        {
            if (m_PersistentDirty)
                RebuildPersistentCalls();
            m_CallList.Invoke(args);
        }

        // What a typed raise walks itself: the calls, built and snapshotted
        // as Invoke(args) has them.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal ListenerCallList PrepareRaise()
        {
            if (m_PersistentDirty)
                RebuildPersistentCalls();
            m_CallList.PrepareSnapshot();
            return m_CallList;
        }

        internal MethodInfo FindSerializedCallMethod(SerializedCall call)
        {
            Type argumentType = ResolveObjectArgumentType(call.arguments != null ? call.arguments.objectArgumentAssemblyTypeName : null);
            return FindSerializedCallMethod(call.methodName, call.target, call.mode, argumentType);
        }

        internal MethodInfo FindSerializedCallMethod(string name, object targetObject, SerializedCallMode mode, Type argumentType)
        {
            switch (mode)
            {
                case SerializedCallMode.FromEvent:
                    return FindMethodByName(name, targetObject);
                case SerializedCallMode.Void:
                    return GetValidMethod(targetObject, name, new Type[0]);
                case SerializedCallMode.Object:
                    return GetValidMethod(targetObject, name, new Type[] { argumentType ?? typeof(Object) });
                case SerializedCallMode.Int:
                    return GetValidMethod(targetObject, name, new Type[] { typeof(int) });
                case SerializedCallMode.Float:
                    return GetValidMethod(targetObject, name, new Type[] { typeof(float) });
                case SerializedCallMode.String:
                    return GetValidMethod(targetObject, name, new Type[] { typeof(string) });
                case SerializedCallMode.Bool:
                    return GetValidMethod(targetObject, name, new Type[] { typeof(bool) });
                default:
                    return null;
            }
        }

        // The object-mode parameter type a serialized call stores by name:
        // looked for in the engine assembly, then as written, never raising;
        // TavixEngine.Object when neither knows it (or no name is stored).
        internal static Type ResolveObjectArgumentType(string typeName)
        {
            if (string.IsNullOrEmpty(typeName))
                return typeof(Object);
            return FindType(typeName + ", " + kEngineAssemblyName) ?? FindType(typeName) ?? typeof(Object);
        }

        static Type FindType(string name)
        {
            try
            {
                return Type.GetType(name, false);
            }
            catch (Exception)
            {
                return null;
            }
        }

        // An instance method (public or not) of the target's class or a base
        // below System.Object, of that name, accepting the types, whose
        // parameters agree with them position by position in being primitive
        // or not; the search goes on in the base class when they do not.
        public static MethodInfo GetValidMethod(object targetObject, string name, Type[] argumentTypes)
        {
            if (targetObject == null || name == null)
                return null;
            for (Type type = targetObject.GetType(); type != null && type != typeof(object); type = type.BaseType)
            {
                MethodInfo method = type.GetMethod(name, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic,
                                                   null, argumentTypes, null);
                if (method != null && ParametersAgree(method.GetParameters(), argumentTypes))
                    return method;
            }
            return null;
        }

        static bool ParametersAgree(ParameterInfo[] parameters, Type[] argumentTypes)
        {
            for (int i = 0; i < parameters.Length && i < argumentTypes.Length; ++i)
            {
                if (parameters[i].ParameterType.IsPrimitive != argumentTypes[i].IsPrimitive)
                    return false;
            }
            return true;
        }

        public override string ToString()
        {
            return base.ToString() + ScriptApiTexts.EventTypeSeparator + GetType().FullName;
        }
    }
}

using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace TavixEngine.Events
{
    // One call of an event's raise: a delegate of the event's arity, run with
    // the raise's argument array.
    internal abstract class BaseListenerCall
    {
        protected BaseListenerCall()
        {
        }

        // For a call built from a target and a method found by name.
        protected BaseListenerCall(object target, MethodInfo method)
        {
            if (target == null)
                throw new ArgumentNullException(ScriptApiTexts.ListenerTarget);
            if (method == null)
                throw new ArgumentNullException(ScriptApiTexts.ListenerMethod);
        }

        public abstract void Invoke(object[] args);

        // Whether the delegate is bound to this very target object and method.
        public abstract bool Matches(object target, MethodInfo method);

        // A static method's call, or one on a target that is not an engine
        // object, always runs; one on an engine object only while it is alive
        // (a destroyed target is skipped, and the call stays). The delegate's
        // target is looked at once, when the call is made.
        Object m_TargetObject;

        protected void SetInvokeTarget(Delegate call)
        {
            m_TargetObject = call != null ? call.Target as Object : null;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        protected bool CanInvoke()
        {
            return ReferenceEquals(m_TargetObject, null) || m_TargetObject;
        }

        // The typed calls check each argument in their Invoke (written out
        // there, as a raise checks every argument of every call): null
        // passes, anything else must be an instance of the parameter's type.
        protected static void ThrowArgumentType(object argument, Type expected)
        {
            throw new ArgumentException(string.Format(ScriptApiTexts.ListenerArgumentType, argument.GetType(), expected));
        }

        protected static void ThrowArgumentCount(object[] args, int count)
        {
            throw new ArgumentException(string.Format(ScriptApiTexts.ListenerArgumentCount, args.Length, count));
        }
    }
}

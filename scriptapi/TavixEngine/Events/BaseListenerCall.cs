using System;
using System.Reflection;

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
        // (a destroyed target is skipped, and the call stays).
        public static bool CanInvoke(Delegate call)
        {
            object target = call.Target;
            if (target == null)
                return true;
            Object engineObject = target as Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject != null;
            return true;
        }

        // Null passes; anything else must be a T.
        protected static void CheckArgumentType<T>(object argument)
        {
            if (argument == null || argument is T)
                return;
            throw new ArgumentException(string.Format(ScriptApiTexts.ListenerArgumentType, argument.GetType(), typeof(T)));
        }

        protected static void CheckArgumentCount(object[] args, int count)
        {
            if (args.Length != count)
                throw new ArgumentException(string.Format(ScriptApiTexts.ListenerArgumentCount, args.Length, count));
        }
    }
}

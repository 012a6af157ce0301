using System;
using System.Reflection;

namespace TavixEngine
{
    // Calls a script method by name with a value that does not fit its
    // parameter directly (converted by reflection).
    public static class SetupCoroutine
    {
        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
            {
                arguments = new object[1];
                arguments[0] = variable;
            }
            return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.Public |
                                                    BindingFlags.NonPublic | BindingFlags.Instance,
                                                    null, behaviour, arguments, null, null, null);
        }
    }
}

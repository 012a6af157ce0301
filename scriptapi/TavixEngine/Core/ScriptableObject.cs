using System;

namespace TavixEngine
{
    // The base of script objects: script-defined assets without a game
    // object. Made with CreateInstance; "new" works too, with a warning.
    public partial class ScriptableObject : Object
    {
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        // A new script object of the script class (bound: CreateInstance(name)),
        // or null.
        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }
    }
}

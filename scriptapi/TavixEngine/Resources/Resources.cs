using System;

namespace TavixEngine
{
    // Assets stored in the build's resource folders, found by path.
    public static partial class Resources
    {
        // The first object at the path of the type (bound: Load(path, type));
        // null when none.
        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        // A T array of the objects, each cast to T (null stays null); null
        // for null.
        internal static T[] ConvertObjects<T>(Object[] rawObjects) where T : Object
        {
            if (rawObjects == null)
                return null;
            var typedObjects = new T[rawObjects.Length];
            for (int i = 0; i < typedObjects.Length; ++i)
                typedObjects[i] = (T)rawObjects[i];
            return typedObjects;
        }
    }
}

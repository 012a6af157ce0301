using System;

namespace TavixEngine
{
    // Shell: its members come with its own code.
    public static partial class Resources
    {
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

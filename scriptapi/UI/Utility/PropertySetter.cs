using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The assignment behind the components' setters: it stores only a new
    // value and says whether it did, so the caller marks layout, vertices or
    // material dirty only on a real change. Runs on every set: no boxing.
    internal static class PropertySetter
    {
        // Plain float comparison per channel: a NaN channel always counts as
        // a change.
        public static bool SetColor(ref Color currentValue, Color newValue)
        {
            if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
                currentValue.a == newValue.a)
                return false;
            currentValue = newValue;
            return true;
        }

        // Value equality of the type: for floats +0 equals -0 and NaN equals
        // NaN, so neither is a change.
        public static bool SetStruct<T>(ref T currentValue, T newValue) where T : struct
        {
            if (EqualityComparer<T>.Default.Equals(currentValue, newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        // The controls' settings records, member by member: the generic form
        // would compare them through reflection and boxing on every set.
        public static bool SetStruct(ref Navigation currentValue, Navigation newValue)
        {
            if (currentValue.SameAs(newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        public static bool SetStruct(ref ColorBlock currentValue, ColorBlock newValue)
        {
            if (currentValue.SameAs(newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        public static bool SetStruct(ref SpriteState currentValue, SpriteState newValue)
        {
            if (currentValue.SameAs(newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        // Null to null is no change; else the stored object's own equality
        // (the engine's for engine objects) decides.
        public static bool SetClass<T>(ref T currentValue, T newValue) where T : class
        {
            if ((currentValue == null && newValue == null) || (currentValue != null && currentValue.Equals(newValue)))
                return false;
            currentValue = newValue;
            return true;
        }
    }
}

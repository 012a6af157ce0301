using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // Value-type members bound the engine's way (ValueCrossingTests.cs):
    // the getter hands a zeroed local to the native side by address.
    public static class ValueGetterProbe
    {
        // Writes x only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_partial(out Vector3 value);

        // Writes every field.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_full(out Vector3 value);

        // Reads back what it was given.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_stored(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_stored(out Vector3 value);

        public static Vector3 partial
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_partial(out value);
                return value;
            }
        }

        public static Vector3 full
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_full(out value);
                return value;
            }
        }

        public static Vector3 stored
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_stored(out value);
                return value;
            }
            set
            {
                INTERNAL_set_stored(ref value);
            }
        }
    }
}

using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    public sealed partial class Rigidbody2D : Component
    {
        // A body that is not simulated writes nothing: it reads zero.
        public Vector2 velocity
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector2 value = default(Vector2); INTERNAL_get_velocity(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_velocity(ref value); }
        }
    }
}

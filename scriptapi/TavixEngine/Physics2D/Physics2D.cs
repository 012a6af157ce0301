using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // Ray queries against the 2D world. Without a depth range every
    // collider's z is accepted.
    public static partial class Physics2D
    {
        // Straight to the internal call: each managed step between would copy
        // the hit record once more. Inlined into the caller, the hit goes
        // straight into the caller's record.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask)
        {
            RaycastHit2D hit = default(RaycastHit2D);
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, Single.NegativeInfinity,
                                           Single.PositiveInfinity, out hit);
            return hit;
        }

        // The first hit; a miss is a record of zeros with a null collider.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask,
                                           float minDepth, float maxDepth)
        {
            RaycastHit2D hit = default(RaycastHit2D);
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        // A new array of every hit, empty when there is none.
        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask, Single.NegativeInfinity,
                                            Single.PositiveInfinity);
        }

        internal static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask,
                                              float minDepth, float maxDepth, out RaycastHit2D raycastHit)
        {
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth,
                                           out raycastHit);
        }
    }
}

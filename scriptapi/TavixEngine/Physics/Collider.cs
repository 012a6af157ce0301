using System;

namespace TavixEngine
{
    public partial class Collider : Component
    {
        // The collider's box in world space.
        public Bounds bounds
        {
            get { Bounds value = default(Bounds); INTERNAL_get_bounds(out value); return value; }
        }

        // Tests this collider alone: layers and every other collider are
        // left out.
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance)
        {
            return Internal_Raycast(this, ray, out hitInfo, maxDistance);
        }

        internal static bool Internal_Raycast(Collider col, Ray ray, out RaycastHit hitInfo, float maxDistance)
        {
            return INTERNAL_CALL_Internal_Raycast(col, ref ray, out hitInfo, maxDistance);
        }
    }
}

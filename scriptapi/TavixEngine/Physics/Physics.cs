using System;

namespace TavixEngine
{
    // Ray, sweep and "all hits" queries against the 3D world. The overloads
    // only fill in defaults and split a ray into origin and direction; the
    // native query normalises the direction and answers nothing for one
    // shorter than 1e-5.
    public static partial class Physics
    {
        // Every layer but layer 2, whose objects rays pass through unless a
        // caller asks for them.
        const int kDefaultRaycastLayers = -5;

        public static bool Raycast(Ray ray, out RaycastHit hitInfo)
        {
            return Internal_Raycast(ray.origin, ray.direction, out hitInfo, Single.PositiveInfinity,
                                    kDefaultRaycastLayers, QueryTriggerInteraction.UseGlobal);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance, int layerMask)
        {
            return Internal_Raycast(ray.origin, ray.direction, out hitInfo, maxDistance, layerMask,
                                    QueryTriggerInteraction.UseGlobal);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance, int layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction)
        {
            return Internal_Raycast(ray.origin, ray.direction, out hitInfo, maxDistance, layerMask,
                                    queryTriggerInteraction);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float maxDistance,
                                   int layerMask, QueryTriggerInteraction queryTriggerInteraction)
        {
            return Internal_Raycast(origin, direction, out hitInfo, maxDistance, layerMask, queryTriggerInteraction);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance, int layerMask)
        {
            return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, QueryTriggerInteraction.UseGlobal);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance, int layerMask,
                                              QueryTriggerInteraction queryTriggerInteraction)
        {
            return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, queryTriggerInteraction);
        }

        // A new array of every hit, empty when there is none.
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layermask,
                                              QueryTriggerInteraction queryTriggerInteraction)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, maxDistance, layermask, queryTriggerInteraction);
        }

        // A sphere swept along the ray: a capsule whose two end points are
        // both the ray's origin.
        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float maxDistance, int layerMask)
        {
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, maxDistance,
                                        layerMask, QueryTriggerInteraction.UseGlobal);
        }

        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float maxDistance, int layerMask,
                                      QueryTriggerInteraction queryTriggerInteraction)
        {
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, maxDistance,
                                        layerMask, queryTriggerInteraction);
        }

        internal static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo,
                                              float maxDistance, int layermask,
                                              QueryTriggerInteraction queryTriggerInteraction)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, maxDistance, layermask,
                                                  queryTriggerInteraction);
        }

        internal static bool Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  out RaycastHit hitInfo, float maxDistance, int layermask,
                                                  QueryTriggerInteraction queryTriggerInteraction)
        {
            return INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hitInfo,
                                                      maxDistance, layermask, queryTriggerInteraction);
        }
    }
}

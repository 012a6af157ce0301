using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Hits 2D colliders along its camera's ray over every depth; a hit's
    // renderer gives it its sorting layer and order, so sprites sort as
    // they draw.
    [ComponentMenuPath("Event/Physics 2D Raycaster")]
    [DependsOnComponent(typeof(Camera))]
    public class Physics2DRaycaster : PhysicsRaycaster
    {
        protected Physics2DRaycaster()
        {
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            Ray ray;
            float dist;
            if (!EventRay(eventData, out ray, out dist))
                return;
            RaycastHit2D[] hits = Physics2D.RaycastAll(ray.origin, ray.direction, dist, effectiveMask);
            if (hits == null)
                return;
            Vector3 cameraPosition = eventCamera.transform.position;
            for (int b = 0; b < hits.Length; ++b)
            {
                Collider2D collider = hits[b].collider;
                var renderer = collider.gameObject.GetComponent<Renderer>();
                Transform hitTransform = hits[b].rigidbody != null ? hits[b].rigidbody.transform : collider.transform;
                resultAppendList.Add(new RaycastResult
                {
                    gameObject = collider.gameObject, raycaster = this,
                    distance = Vector3.Distance(cameraPosition, hitTransform.position),
                    worldPosition = hits[b].point, worldNormal = hits[b].normal, screenPosition = eventData.position,
                    index = resultAppendList.Count,
                    sortingLayer = renderer != null ? renderer.sortingLayerID : 0,
                    sortingOrder = renderer != null ? renderer.sortingOrder : 0
                });
            }
        }
    }
}

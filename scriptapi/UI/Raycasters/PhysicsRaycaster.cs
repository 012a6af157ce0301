using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Hits 3D colliders along its camera's ray (the camera on its object, or
    // the main camera), nearest first.
    [ComponentMenuPath("Event/Physics Raycaster")]
    [DependsOnComponent(typeof(Camera))]
    public class PhysicsRaycaster : BaseRaycaster
    {
        // The mask without a camera, and the default layer mask: every layer.
        protected const int kNoEventMaskSet = -1;

        static readonly System.Comparison<RaycastHit> s_DistanceComparison = CompareDistance;

        protected Camera m_CachedCamera;

        [SerializeField]
        protected LayerMask m_LayerMask = kNoEventMaskSet;

        protected PhysicsRaycaster()
        {
        }

        public override Camera eventCamera
        {
            get
            {
                if (m_CachedCamera == null)
                    m_CachedCamera = GetComponent<Camera>();
                return m_CachedCamera != null ? m_CachedCamera : Camera.main;
            }
        }

        public virtual int cameraDepth
        {
            get { return eventCamera != null ? (int)eventCamera.depth : 0xFFFFFF; }
        }

        public int effectiveMask
        {
            get { return eventCamera != null ? eventCamera.cullingMask & m_LayerMask : kNoEventMaskSet; }
        }

        public LayerMask layerMask
        {
            get { return m_LayerMask; }
            set { m_LayerMask = value; }
        }

        static int CompareDistance(RaycastHit r1, RaycastHit r2)
        {
            return r1.distance.CompareTo(r2.distance);
        }

        protected bool EventRay(PointerEventData eventData, out Ray ray, out float distanceToClipPlane)
        {
            Camera camera = eventCamera;
            ray = new Ray();
            distanceToClipPlane = 0f;
            if (camera == null)
                return false;
            ray = camera.ScreenPointToRay(new Vector3(eventData.position.x, eventData.position.y, 0f));
            distanceToClipPlane = camera.farClipPlane - camera.nearClipPlane;
            return true;
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            Ray ray;
            float dist;
            if (!EventRay(eventData, out ray, out dist))
                return;
            RaycastHit[] hits = Physics.RaycastAll(ray, dist, effectiveMask);
            if (hits == null)
                return;
            if (hits.Length > 1)
                System.Array.Sort(hits, s_DistanceComparison);
            for (int b = 0; b < hits.Length; ++b)
            {
                resultAppendList.Add(new RaycastResult
                {
                    gameObject = hits[b].collider.gameObject, raycaster = this, distance = hits[b].distance,
                    worldPosition = hits[b].point, worldNormal = hits[b].normal, screenPosition = eventData.position,
                    index = resultAppendList.Count, sortingLayer = 0, sortingOrder = 0
                });
            }
        }
    }
}

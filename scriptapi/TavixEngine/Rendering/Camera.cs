using System;

namespace TavixEngine
{
    // The camera component: its settings are natives; what the script side
    // adds are the value getters, the ray casts the mouse messages use and the
    // three hooks native code calls by name around culling and rendering.
    public sealed partial class Camera : Behaviour
    {
        // What the hooks hand their subscribers: the camera being culled or drawn.
        public delegate void CameraCallback(Camera cam);

        // Nothing in the engine subscribes; the slots are for scripts (or
        // reflection), and the hooks pass over them while they are empty.
        public static CameraCallback onPreCull;
        public static CameraCallback onPreRender;
        public static CameraCallback onPostRender;

        // A copy: changing it changes nothing on the camera.
        public Rect pixelRect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_pixelRect(out value);
                return value;
            }
        }

        public Vector3 ScreenToViewportPoint(Vector3 position)
        {
            Vector3 value = new Vector3();
            INTERNAL_CALL_ScreenToViewportPoint(this, ref position, out value);
            return value;
        }

        // The ray from the camera through a screen point given in pixels.
        public Ray ScreenPointToRay(Vector3 position)
        {
            Ray value = new Ray();
            INTERNAL_CALL_ScreenPointToRay(this, ref position, out value);
            return value;
        }

        // The game object the 3D physics scene hits first along the ray within
        // the distance, or null; triggers follow the physics settings (0).
        internal GameObject RaycastTry(Ray ray, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastTry(this, ref ray, distance, layerMask, (QueryTriggerInteraction)0);
        }

        // The same in the 2D physics scene.
        internal GameObject RaycastTry2D(Ray ray, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastTry2D(this, ref ray, distance, layerMask);
        }

        static void FireOnPreCull(Camera cam)
        {
            if (onPreCull != null)
                onPreCull(cam);
        }

        static void FireOnPreRender(Camera cam)
        {
            if (onPreRender != null)
                onPreRender(cam);
        }

        static void FireOnPostRender(Camera cam)
        {
            if (onPostRender != null)
                onPostRender(cam);
        }
    }
}

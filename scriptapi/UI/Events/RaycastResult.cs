namespace TavixEngine.UI
{
    // One hit under a pointer, copied by value: raycasters append them, the
    // event system sorts them.
    public struct RaycastResult
    {
        GameObject m_GameObject;

        public BaseRaycaster raycaster;
        public float distance;
        public float index;
        public int depth;
        public int sortingLayer;
        public int sortingOrder;
        public Vector3 worldPosition;
        public Vector3 worldNormal;
        public Vector2 screenPosition;

        public GameObject gameObject
        {
            get { return m_GameObject; }
            set { m_GameObject = value; }
        }

        public bool IsValid
        {
            get { return raycaster != null && m_GameObject != null; }
        }

        // An empty result still points its normal up, as a hit with no
        // surface would.
        public void Clear()
        {
            m_GameObject = null;
            raycaster = null;
            distance = 0f;
            index = 0f;
            depth = 0;
            sortingLayer = 0;
            sortingOrder = 0;
            worldNormal = Vector3.up;
            worldPosition = Vector3.zero;
            screenPosition = Vector2.zero;
        }

        public override string ToString()
        {
            if (!IsValid)
                return "";
            return "Name: " + m_GameObject + "\n" +
                   "module: " + raycaster + "\n" +
                   "eventCamera: " + raycaster.GetComponent<Camera>() + "\n" +
                   "distance: " + distance + "\n" +
                   "index: " + index + "\n" +
                   "depth: " + depth + "\n" +
                   "worldNormal: " + worldNormal + "\n" +
                   "worldPosition: " + worldPosition + "\n" +
                   "screenPosition: " + screenPosition + "\n" +
                   "module.sortOrderPriority: " + raycaster.sortOrderPriority + "\n" +
                   "module.renderOrderPriority: " + raycaster.renderOrderPriority + "\n" +
                   "sortingLayer: " + sortingLayer + "\n" +
                   "sortingOrder: " + sortingOrder;
        }
    }
}

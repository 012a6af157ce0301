namespace TavixEngine.UI
{
    // Destroying an engine object the way that suits play mode or editing.
    internal static class DestroyUtility
    {
        // Null or destroyed: nothing. In play mode a game object leaves its
        // parent at once (so its siblings and layouts no longer see it this
        // frame) and is destroyed at the frame's end.
        public static void Destroy(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isPlaying)
            {
                var gameObject = obj as GameObject;
                if (gameObject != null)
                    gameObject.transform.parent = null;
                Object.Destroy(obj);
            }
            else
            {
                Object.DestroyImmediate(obj, false);
            }
        }

        public static void DestroyImmediate(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediate(obj, false);
            else
                Object.Destroy(obj);
        }
    }
}

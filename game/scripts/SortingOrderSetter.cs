using TavixEngine;

// Puts its canvas (one is added when missing) or the renderers of its
// active hierarchy at a sorting layer: order layer * 2, one order free
// between neighbouring layers.
public class SortingOrderSetter : MonoBehaviour
{
    public int layer;
    public bool useCanvas = true;

    void Start()
    {
        int order = layer * 2;
        if (useCanvas)
        {
            Canvas canvas = GetComponent<Canvas>();
            if (canvas == null)
                canvas = gameObject.AddComponent<Canvas>();
            canvas.overrideSorting = true;
            canvas.sortingOrder = order;
            return;
        }
        foreach (Renderer renderer in GetComponentsInChildren<Renderer>(false))
            renderer.sortingOrder = order;
    }
}

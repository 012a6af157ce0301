using TavixEngine;
using TavixEngine.UI;

// The canvas scaling fitted once to the screen's shape: match the height
// on wide screens (3:2 and wider, or no height), the width otherwise.
public class ScreenMatchAdapter : MonoBehaviour
{
    const float kWideRatio = 1.5f;

    void Start()
    {
        float ratio = (float)Screen.width / (float)Screen.height;
        bool wide = ratio >= kWideRatio || float.IsNaN(ratio) || float.IsInfinity(ratio);
        GetComponent<CanvasScaler>().matchWidthOrHeight = wide ? 1f : 0f;
    }
}

// Behaviours the render manager calls after a camera rendered
// (RenderObjectTests.cpp).
namespace TavixEngine.Tests
{
    public class RenderObjectProbe : MonoBehaviour
    {
        void OnRenderObject() { CallLog.Add("OnRenderObject"); }
    }

    // Leaves the list from inside its own call.
    public class RenderObjectQuitter : MonoBehaviour
    {
        void OnRenderObject()
        {
            CallLog.Add("Quit");
            enabled = false;
        }
    }
}

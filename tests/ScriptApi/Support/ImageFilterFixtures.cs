// Behaviours filtering a camera's image (ImageFilterScriptTests.cpp): each
// records the instance ID of the texture it reads (0 for none).
namespace TavixEngine.Tests
{
    public class ImageFilterProbe : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            CallLog.Add("Everything:" + (source != null ? source.GetInstanceID() : 0));
        }
    }

    public class OpaqueImageFilterProbe : MonoBehaviour
    {
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            CallLog.Add("Opaque:" + (source != null ? source.GetInstanceID() : 0));
        }
    }

    public class LowRangeImageFilterProbe : MonoBehaviour
    {
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            CallLog.Add("LowRange");
        }
    }
}

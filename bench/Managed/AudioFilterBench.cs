namespace TavixBench
{
    // A filter that returns at once: what is left is the engine's own cost
    // of handing a block to a script and back.
    public class ReturningFilter : TavixEngine.MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
        }
    }
}

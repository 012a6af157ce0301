namespace TavixEngine.Tests
{
    // A behaviour to run tweens' coroutines on.
    public class TweenHost : MonoBehaviour
    {
    }
}

// The handler the animation event benchmark fires (bench/animation_events.cpp).
namespace TavixBench
{
    public class EventTarget : TavixEngine.MonoBehaviour
    {
        public float sum;

        public void OnStep(float value)
        {
            sum += value;
        }
    }
}

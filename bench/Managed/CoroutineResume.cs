using System.Collections;

namespace TavixBench
{
    // A coroutine that yields null for ever: one resume per frame.
    public class LoopingCoroutine : TavixEngine.MonoBehaviour
    {
        public int steps;

        IEnumerator Loop()
        {
            while (true)
            {
                ++steps;
                yield return null;
            }
        }
    }
}

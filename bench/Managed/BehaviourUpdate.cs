namespace TavixBench
{
    // A script whose Update does the least a script does: one field write.
    public class CountingBehaviour : TavixEngine.MonoBehaviour
    {
        public int updates;

        void Update()
        {
            ++updates;
        }
    }
}

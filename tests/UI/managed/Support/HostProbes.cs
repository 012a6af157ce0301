namespace TavixEngine.Tests
{
    // Counts its Update calls; calls Step from inside a frame on request.
    public class UpdateCounter : MonoBehaviour
    {
        public int updates;
        public bool stepInUpdate;
        public bool stepResult = true;

        void Update()
        {
            updates++;
            if (stepInUpdate)
            {
                stepInUpdate = false;
                stepResult = UITestHost.Step(1, 0.1f);
            }
        }
    }
}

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

namespace TavixEngine.Tests
{
    // Not a test: the host checks that a failure in this assembly names its
    // source file and line (UITestHostTests.cpp).
    public class UIRunnerProbe
    {
        public void FailsAnAssertion()
        {
            Assert.AreEqual(0.375f, 0.5f, "stepped time");
        }
    }
}

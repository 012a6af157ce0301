using System;

namespace TavixEngine.Tests
{
    // Windows through the GUI host's frames: a modal window's function runs
    // inside its own layout, and a free window group hands its laid-out
    // rectangle back to the window list.
    public class WindowLayoutTests : IDisposable
    {
        readonly GameObject m_Host;

        public WindowLayoutTests()
        {
            GUIHost.Begin();
            m_Host = new GameObject("Window host");
            CallLog.Take();
        }

        public void Dispose()
        {
            Object.DestroyImmediate(m_Host);
            GUIHost.End();
            CallLog.Take();
        }

        [Test]
        public void AModalWindowLaysItsFunctionOutAtItsSizeAndAFreeGroupMovesIt()
        {
            m_Host.AddComponent<GUIModalWindowScript>();
            // The first frame's passes knew no modal window before they began.
            GUIHost.Frame(0.016f);
            Assert.AreEqual("rect 10 10 30 20", CallLog.Take());
            // forceRect: the window's size (30 x 20 since the script's layout
            // moved it) as fixed width and height, no stretch.
            GUIHost.Frame(0.016f);
            Assert.AreEqual("top 1 30 30 20 20 0 rect 10 10 30 20", CallLog.Take());
        }
    }
}

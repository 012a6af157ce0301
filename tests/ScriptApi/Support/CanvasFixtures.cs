// Listeners of the canvases' will-render event and a LateUpdate recorder,
// for the native will-render tests (CanvasWillRenderTests.cpp).
using System;

namespace TavixEngine.Tests
{
    public class LateUpdateRecorder : MonoBehaviour
    {
        void LateUpdate() { CallLog.Add("LateUpdate"); }
    }

    public static class WillRenderListeners
    {
        static void Record() { CallLog.Add("WillRender"); }

        static void Throw()
        {
            CallLog.Add("Throw");
            throw new InvalidOperationException("will-render listener failed");
        }

        public static void AttachRecorder() { Canvas.willRenderCanvases += Record; }
        public static void AttachThrower() { Canvas.willRenderCanvases += Throw; }

        public static void DetachAll()
        {
            Canvas.willRenderCanvases -= Record;
            Canvas.willRenderCanvases -= Throw;
        }
    }
}

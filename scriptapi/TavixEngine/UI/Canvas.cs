using System;

namespace TavixEngine
{
    // The root (or a nested level) of a user-interface hierarchy. Its
    // properties are native; the will-render event is script state.
    public sealed partial class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();

        // Raised once a frame, after LateUpdate and before the canvases
        // rebuild their batches; listeners are kept for the rest of the run.
        // Main thread only: the slot is a plain read-modify-write.
        public static event WillRenderCanvases willRenderCanvases;

        // Called by the engine (by name) before the canvases are rendered.
        static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }

        // Brings every canvas's layout and geometry up to date now, as
        // happens before rendering.
        public static void ForceUpdateCanvases()
        {
            SendWillRenderCanvases();
        }
    }
}

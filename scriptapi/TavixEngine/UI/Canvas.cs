using System;

namespace TavixEngine
{
    // The root of a user-interface hierarchy. Its other members come with its
    // own code.
    public sealed partial class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();

        // Raised once a frame, after LateUpdate and before the canvases
        // rebuild their batches; listeners are kept for the rest of the run.
        public static event WillRenderCanvases willRenderCanvases;

        // Called by the engine (by name) before the canvases are rendered.
        static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }
    }
}

using System;

namespace TavixEngine
{
    // A game object's part in a legacy multiplayer game (native component).
    public sealed partial class NetworkView : Behaviour
    {
        // The view with that ID, or null.
        public static NetworkView Find(NetworkViewID viewID)
        {
            return INTERNAL_CALL_Find(ref viewID);
        }
    }
}

namespace TavixEngine.Experimental.Director
{
    // A playable's play state; only Playing counts as playing for the
    // director's traversals.
    public enum PlayState
    {
        Paused = 0,
        Playing = 1
    }
}

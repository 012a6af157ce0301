namespace TavixEngine
{
    // The player platform numbers the engine reports and its settings queries
    // take (this player reports IPhonePlayer).
    public enum RuntimePlatform
    {
        IPhonePlayer = 8,
        Android = 11,
    }
}

namespace TavixEngine.UI
{
    // How a control shows its state: a tint of its target graphic, a sprite
    // of its image, or a trigger of its animator.
    public enum TransitionKind
    {
        None = 0,
        TintColor = 1,
        SwapSprite = 2,
        FireTrigger = 3
    }
}

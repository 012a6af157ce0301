namespace TavixEngine
{
    // The texts the API's own script code writes (exception messages,
    // separators and the patterns that cut assembly-qualified names), kept in
    // one place.
    internal static class ScriptApiTexts
    {
        // AnimationEvent's context getters on an event that another source fired.
        public const string EventNotFiredByLegacyAnimation = "This AnimationEvent was not fired by a legacy animation component: it has no legacy state.";
        public const string EventNotFiredByAnimator = "This AnimationEvent was not fired by an Animator: it has no animator state or clip information.";

        // AssetBundle.LoadAsset's argument checks.
        public const string AssetNameNull = "The asset name must not be null.";
        public const string AssetNameEmpty = "The asset name must not be empty.";
        public const string AssetTypeNull = "The asset type must not be null.";

        // The immediate-mode GUI.
        public const string GUIOutsidePass = "GUI functions can only be called during a GUI pass (from OnGUI).";
        public const string DrawTextureWithoutImage = "GUI.DrawTexture was given no texture (null or destroyed): nothing is drawn.";

        // The messages the pointer sends to the game objects under it.
        public const string MousePressed = "OnMousePressed";
        public const string MouseReleasedAsButton = "OnMouseReleasedAsButton";
        public const string MouseReleased = "OnMouseReleased";
        public const string MouseDragged = "OnMouseDragged";
        public const string MouseEntered = "OnMouseEntered";
        public const string MouseExited = "OnMouseExited";
        public const string MouseHovered = "OnMouseHovered";

        // RectTransform's corner queries.
        public const string LocalCornersArray = "Calling GetLocalCorners with an array that is null or has less than 4 elements.";
        public const string WorldCornersArray = "Calling GetWorldCorners with an array that is null or has less than 4 elements.";

        // The text generator's settings check, for fonts that cannot change size or style.
        public const string FontSizeOrStyleOnStaticFont = "Font size and style overrides are only supported for dynamic fonts.";
        public const string BestFitOnStaticFont = "Font size can only be fitted to the text's rectangle (best fit) with dynamic fonts.";

        // Listener calls.
        public const string ListenerTarget = "target";
        public const string ListenerMethod = "method";
        public const string ListenerArgumentCount = "The event passed {0} arguments where the listener takes {1}.";
        public const string ListenerArgumentType = "The event passed an argument of type {0} where the listener takes {1}.";

        // Between an event's own text and its type's full name.
        public const string EventTypeSeparator = " ";

        // Removed from a stored assembly-qualified type name: the version,
        // culture and public-key-token parts, each with its leading comma.
        public const string VersionPattern = @",\s*Version=[0-9]+(\.[0-9]+)*";
        public const string CulturePattern = @",\s*Culture=[^,\]]*";
        public const string PublicKeyTokenPattern = @",\s*PublicKeyToken=[^,\]]*";
    }
}

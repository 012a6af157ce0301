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
        public const string StyleDrawWithoutContent = "GUIStyle.Draw was given no content (null): nothing is drawn. Use GUIContent.none.";
        public const string StyleFromStringWithoutSkin = "There is no current GUI skin (none was made current, or it was destroyed): the skin's error style is used.";
        public const string SkinWithoutCustomStyles = "GUISkin.customStyles is null: the skin's lookup holds its built-in styles only.";
        public const string SkinMissing = "The GUI skin is null or destroyed: no style can be found in it.";
        public const string StyleNotFoundBegin = "The GUI style \"";
        public const string StyleNotFoundMiddle = "\" is not in the skin \"";
        public const string StyleNotFoundEnd = "\" (event ";
        public const string StyleNotFoundClose = "): the skin's error style is used.";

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

        // The social data types: the placeholders of missing data, the
        // separator of the profiles' and achievements' text forms, and the
        // labels of the scores' and leaderboards' (each value quoted).
        public const string SocialPlaceholderUserName = "Uninitialized";
        public const string SocialPlaceholderID = "0";
        public const string SocialPlaceholderLeaderboard = "Invalid";
        public const string SocialDefaultAchievementID = "unknown";
        public const string SocialSeparator = " - ";
        public const string SocialLabelEnd = "'";
        public const string SocialScoreRank = "Rank: '";
        public const string SocialScoreValue = "' Value: '";
        public const string SocialScoreCategory = "' Category: '";
        public const string SocialScorePlayer = "' PlayerID: '";
        public const string SocialScoreDate = "' Date: '";
        public const string SocialBoardID = "ID: '";
        public const string SocialBoardTitle = "' Title: '";
        public const string SocialBoardLoading = "' Loading: '";
        public const string SocialBoardRangeFrom = "' Range: '";
        public const string SocialBoardRangeCount = ",";
        public const string SocialBoardMaxRange = "' MaxRange: '";
        public const string SocialBoardScores = "' Scores: '";
        public const string SocialBoardUserScope = "' UserScope: '";
        public const string SocialBoardTimeScope = "' TimeScope: '";
        public const string SocialBoardUserFilter = "' UserFilter: '";

        // What the Game Center platform logs.
        public const string SocialNotAuthenticated = "Not authenticated to the social platform: the request is answered at once and not sent.";
        public const string SocialUserImageIndex = "The user image could not be set: index {0} is outside the {1} profiles.";
        public const string SocialUserImageIgnored = "The user image was given to no profile.";
        public const string SocialUserIndex = "The user profile could not be stored: index {0} is outside the {1} profiles.";
        public const string SocialDescriptionImageIndex = "The achievement description image could not be set: index {0} is outside the {1} descriptions.";
        public const string SocialNoAchievementDescriptions = "No achievement descriptions were returned.";
        public const string SocialNoAchievements = "No achievements were returned.";

        // The JSON library: what Parse raises with, and the date-time patterns
        // of the strategy (the first is the one written).
        public const string JsonInvalidText = "Invalid JSON text.";
        public const string JsonDateFormat = "yyyy-MM-dd'T'HH:mm:ss.fff'Z'";
        public const string JsonDateFormatSeconds = "yyyy-MM-dd'T'HH:mm:ss'Z'";
        public const string JsonDateFormatOffset = "yyyy-MM-dd'T'HH:mm:ssK";

        // URL escaping: the two digit tables (URL escapes use the second,
        // lower-case one, as the native escape does) and the printable
        // characters always escaped.
        public const string UrlHexDigitsUpper = "0123456789ABCDEF";
        public const string UrlHexDigitsLower = "0123456789abcdef";
        public const string UrlForbidden = "@&;:<>=?\"'/\\!#%+";

        // Removed from a stored assembly-qualified type name: the version,
        // culture and public-key-token parts, each with its leading comma.
        public const string VersionPattern = @",\s*Version=[0-9]+(\.[0-9]+)*";
        public const string CulturePattern = @",\s*Culture=[^,\]]*";
        public const string PublicKeyTokenPattern = @",\s*PublicKeyToken=[^,\]]*";
    }
}

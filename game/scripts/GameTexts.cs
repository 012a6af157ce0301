// The game's fixed texts: names looked up, markers, tags, keys, resource
// paths, curve names and the log texts, one constant each. Curve texts are
// member names of EaseKind; tags are declared in the data set's tag manager.
public static class GameTexts
{
    // ---- Players, tags and curves shared by several components ----

    // Contained in both players' object names.
    public const string playerMarker = "Player";
    // Contained in the first (left, red) and the second (right, yellow)
    // player's object names.
    public const string firstPlayerMarker = "Left";
    public const string secondPlayerMarker = "Right";
    public const string redTag = "Red";
    public const string yellowTag = "Yellow";
    // The colour key of a second-player shot, beside redTag for the first.
    public const string yellowKey = "Yellow";
    // Matches every player.
    public const string wildcardTag = "Rainbow";
    // The curve of the game's own tweens (pop-ins, spins, the score pop).
    public const string easingName = "Linear";
    // The curve of a help panel's pulse.
    public const string panelPulseCurve = "SineInOut";

    // ---- The save file ----

    public const string saveFileName = "progress.sav";
    // Between the save folder and the file name.
    public const string saveFolderSeparator = "/";
    // The record's stored text nobody reads.
    public const string presetText = "tavix";
    // The save key: a text asset of the data set's resources, which the
    // data builder writes from the build setting TAVIX_SAVE_KEY; the
    // environment variable of the same name overrides it.
    public const string saveKeyAsset = "SaveKey";
    public const string saveKeyVariable = "TAVIX_SAVE_KEY";
    public const string saveTempSuffix = ".tmp";
    public const string saveBackupSuffix = ".bak";
    public const string saveBadSuffix = ".bad";

    public const string logSavePath = "Save file: ";
    public const string logNoSaveFile = "No save file yet: the first record is written.";
    public const string logBestScore = "Best score: ";
    public const string logSaved = "Progress saved: ";
    public const string logSaveKeyUnusable =
        "The save key is missing or not 16, 24 or 32 bytes of UTF-8: progress is neither loaded nor saved.";
    public const string logSaveUnreadable = "The save file {0} cannot be read ({1}); ";
    public const string logSaveUsedBackup = "its backup is loaded instead.";
    public const string logSaveMovedAside = "it is kept as {0} and the game starts from the first record.";
    public const string logSaveTooLarge = "it is larger than {0} bytes";
    public const string logSaveWrongRoot = "it does not hold a save record";
    public const string logSaveFailed = "Progress could not be saved to {0}: {1}";

    // ---- Leaderboard and social platform ----

    public const string leaderboardId = "tavix.bestscore";
    public const string logReportingScore = "Reporting score ";
    public const string logScoreNotSent = "Not signed in: the score is not reported.";
    public const string logSignedIn = "Sign-in: ";
    public const string logFriend = "Friend: ";
    public const string logScoreReported = "Score report: ";
    public const string logProgressReported = "Achievement progress report: ";
    public const string logAchievementsHeader = "Achievements:";
    public const string logScoresHeader = "Scores:";
}

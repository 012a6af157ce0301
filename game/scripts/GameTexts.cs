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

    // ---- Scene objects found by name ----

    public const string gameFlowObjectName = "GameFlow";
    public const string steeringObjectName = "Steering";
    public const string cameraObjectName = "Main Camera";
    // The restart marker as the play scene instantiates it from its prefab
    // (a clone's name is the prefab's with "(Clone)"): its presence at a
    // scene's start makes the start a restart.
    public const string restartMarkerName = "RestartMarker(Clone)";
    public const string homeHolderName = "ItemsHome";
    public const string carrierHolderName = "ItemsCarried";
    // Objects whose names carry these: bumpers, a carrier, eaters.
    public const string bumperMarker = "Bumper";
    public const string carrierName = "Carrier";
    public const string eaterName = "Eater";
    public const string secondEaterName = "BigEater";
    public const string eaterText = "Mouth";
    // The first scene (build index 0): title, tutorial, practice round.
    public const string tutorialSceneName = "level0";

    // ---- Steering ----

    // The text forms of the two watched fingers (the gesture kit's).
    public const string firstFinger = "Finger 0";
    public const string secondFinger = "Finger 1";
    public const string logSecondSwipeRight = "Second finger: a swipe to the right";
    public const string logSecondSwipeLeft = "Second finger: a swipe to the left";
    public const string flashRoutineName = "FlashRoutine";

    // ---- The play scene ----

    public const string bestPrefix = "Best: ";
    public const string scoreInitialText = "0";
    // The nine help panels by object name: keys 0-4 are skipped once seen.
    public static readonly string[] helpPanelKeys = { "Help0", "Help1", "Help2", "Help3", "Help4",
                                                      "Help5", "Help6", "Help7", "Help8" };
    // Animator parameters and states.
    public const string helpStateInteger = "HelpState";
    public const string helpSkippedBool = "Skipped";
    public const string pauseHelpShownBool = "HelpShown";
    public const string newBestState = "NewBest";
    public const string eatState = "Eat";
    // The characters: the shop's selection keys, and for each the two
    // prefabs (first and second player) in the resources; anything but the
    // first two keys takes the third pair.
    public const string characterKey0 = "CharacterA";
    public const string characterKey1 = "CharacterB";
    public const string characterKey2 = "CharacterC";
    public static readonly string[] firstCharacterResources = { "Characters/PlayerLeftA", "Characters/PlayerLeftB",
                                                                "Characters/PlayerLeftC" };
    public static readonly string[] secondCharacterResources = { "Characters/PlayerRightA",
                                                                 "Characters/PlayerRightB",
                                                                 "Characters/PlayerRightC" };
    // The eat effect of an item: its own in the first scene.
    public const string eatEffect = "Effects/EatEffect";
    public const string firstSceneEatEffect = "Effects/EatEffectFirst";
    // Coroutines started by name.
    public const string endFadeRoutine = "EndFade";
    public const string fadeOverlayOutRoutine = "FadeOverlayOut";
    public const string dimInRoutine = "DimIn";
    public const string dimOutRoutine = "DimOut";
    public const string nextLevelRoutine = "NextLevel";
    public const string reloadLevelRoutine = "ReloadLevel";
    public const string logHelpSkipped = "Help already seen, skipped: ";
    public const string logHelpClosed = "Help closed: ";
    public const string logNewBest = "New best score: ";
    public const string logNextLevel = "Next level: ";
    // The level goal and the round-over panel's counters.
    public const string logGoalReached = "Goal reached by ";
    public const string logGoalUnset = "The level goal has no game flow or level end relay: the goal cannot be won.";
    public const string summaryScorePrefix = "Score: ";
    public const string logSummaryUnset = "The round summary has no game flow, save store or texts: it shows nothing.";

    // ---- Play-field objects ----

    // A target whose parent's first child has this name plays its animator
    // instead of flashing (targets, touch flashes, the touch meter).
    public const string passiveTargetName = "PassiveTarget";
    public const string passiveTargetState = "Touched";
    // Target names with this count half a hit for the wall shooter.
    public const string halfValueMarker = "Half";
    // Objects whose names carry this fade a wall shot out.
    public const string absorberMarker = "Absorber";
    // The wall shooter's place table: the shot comes from above the target
    // or the top wall (0, 1), from below it or the bottom wall (2, 3), from
    // its right or the right wall (4-7) and from its left or the left wall
    // (8-11).
    public static readonly string[] shotPlaceNames = {
        "TargetAbove", "TargetTopWall", "TargetBelow", "TargetBottomWall",
        "TargetRight", "TargetRightWall", "TargetRightInner", "TargetRightOuter",
        "TargetLeft", "TargetLeftWall", "TargetLeftInner", "TargetLeftOuter" };
    // What a tag tinter reacts to, its animator's variant parameter.
    public const string tintTriggerName = "Item";
    public const string tintVariantInteger = "Variant";
    // Animator states and parameters of the collectables and bombs.
    public const string fruitEatenState = "Eaten";
    public const string warningBool = "Warning";
    public const string defusedBool = "Defused";
    public const string blastState = "Blast";
    // The round-end text of a base destroyed by three blasts.
    public const string baseDestroyedText = "BaseDestroyed";
    // The touch meter's draining value.
    public const string meterFormat = "0.0";
    // Methods scheduled and coroutines started by name.
    public const string respawnMethod = "Respawn";
    public const string appearMethod = "Appear";
    public const string vanishMethod = "Vanish";
    public const string explodeMethod = "Explode";
    public const string restartFadeMethod = "RestartFade";
    public const string endRoundMethod = "EndRound";
    public const string fadeInRoutine = "FadeIn";
    public const string charmTimerRoutine = "CharmTimer";
    public const string targetFlashRoutine = "Flash";
    public const string fuseRoutine = "Fuse";
    public const string blastCleanupRoutine = "BlastCleanup";
    public const string shotFadeRoutine = "FadeRoutine";
    public const string logFruitBack = "Fruit back on a spawn point";
    public const string logPassiveTarget = "Passive target touched: ";
    public const string logShotLaunched = "Wall shot {0} launched from {1} to {2}";
    public const string logShotTouched = "Wall shot {0} touched {1}";
    public const string logTintVariant = "Tint variant: ";

    // ---- The shop ----

    // The ten entries in ladder order: new levels (0-4), the two level
    // decorations, the second and third characters, the wildcard items
    // with the bonus. Entry 3's key is the tween key text "coordspace".
    public static readonly string[] shopEntryKeys = {
        "ShopLevel3", "ShopLevel4", "ShopLevel5", TweenKey.coordspace, "ShopLevel7",
        "ShopGarden", "ShopNight", "ShopCharacterB", "ShopCharacterC", "ShopRainbow" };
    public static readonly string[] shopEntryNames = {
        "Level 3", "Level 4", "Level 5", "Level 6", "Level 7",
        "Garden", "Night", "Second character", "Third character", "Rainbow items" };
    // Where a discounted buy comes from: the short-of-coins offer's button,
    // or a finished video.
    public const string discountPanelSource = "panel";
    public const string discountVideoSource = "video";
    // The rewarded-video service: the game's identifier and its zone.
    public const string adGameId = "tavix-game";
    public const string adRewardedZone = "rewardedVideo";
    public const string logShopOpened = "Shop opened";
    public const string logShopHint = "Shop: first visit, the hint shows";
    public const string logShopSelected = "Shop: selected ";
    public const string logShopEntry4Price = "Shop: entry 4 costs ";
    public const string logShopBuy = "Shop: buying ";
    public const string logShopCoinsAndPrice = "Shop: coins {0}, price {1}";
    public const string logShopBought = "Shop: bought ";
    public const string logShopDiscountBuy = "Shop: buying at the discount ";
    public const string logShopDiscountShort = "Shop: coins short of the discount";
    public const string logShopDiscountOffered = "Shop: the discount stays offered: ";
    public const string logShopNoEntry = "Shop: no entry is selected, nothing is bought";
    public const string logShopNoDiscount = "Shop: no discount for this entry, the video is offered";
    public const string logShopAdShown = "Shop: a video for ";
    public const string logShopAdUnavailable = "Shop: no video can be shown now";
    public const string logShopAdFailed = "Shop: the video failed";
    public const string logShopAdSkipped = "Shop: the video was skipped";
    public const string logShopAdFinished = "Shop: the video finished for ";
    public const string logShopAdNoRequest = "Shop: a finished video without a request grants nothing";
    public const string logShopGrant = "Shop: discount granted for ";
    public const string logShopGrantNoEntry = "Shop: no entry to grant a discount: ";
    public const string logShopLevelCount = "Shop: levels unlocked up to ";

    // ---- The first scene ----

    // The two tutorial characters' object names (each holds the player
    // marker and its side's marker).
    public const string firstCharacterName = "TutorialPlayerLeft";
    public const string secondCharacterName = "TutorialPlayerRight";
    // The direction tiles: down, up, left, right.
    public static readonly string[] tileNames = { "TileDown", "TileUp", "TileLeft", "TileRight" };
    // Part of the names of objects fatal to a tutorial character.
    public const string dangerText = "Danger";
    // The tags of the first and the second player.
    public const string firstPlayerTag = redTag;
    public const string secondPlayerTag = yellowTag;
    // The object with the click sound, made once per run from its prefab.
    public const string persistentSoundName = "SoundKeeper(Clone)";
    public const string hintStepInteger = "Step";
    public const string glideFirstRoutine = "GlideFirst";
    public const string glideSecondRoutine = "GlideSecond";
    public const string fillProgressRoutine = "FillProgress";
    public const string nextStepLaterMethod = "NextStepLater";
    public const string showEndPanelRoutine = "ShowEndPanel";
    public const string fadeOverlaysOutRoutine = "FadeOverlaysOut";
    public const string finishTutorialRoutine = "FinishTutorial";
    public const string logStepTwo = "Tutorial: the second character's step";
    public const string logStepThree = "Tutorial: the first character's step";
    public const string logRestart = "Restart, saved level ";
    public const string logSwipeWaits = "Tutorial: the first character waits for the second";
    public const string logSwipeTaken = "Tutorial: the first character's swipe";
    public const string logFilling = "Tutorial: filling the bar of ";
    public const string logFirstDone = "Tutorial: the first character is done";
    public const string logSecondDone = "Tutorial: the second character is done";
    public const string logBothDone = "Tutorial: both done, last ";
    public const string logStepOver = "Tutorial: the step moved on";
    public const string logNextStep = "Tutorial: next step";
    public const string logPlayReplay = "Play: the newly opened level";
    public const string logPlay = "Play: level ";
    public const string logPlayRotation = "Play: levels up to ";

    // ---- Title start-up, menu and decorations ----

    public const string badgeButtonName = "BadgeButton";
    public const string rateButtonName = "RateButton";
    public const string badgeText = "NEW";
    // The curve of the title's breathing object.
    public const string breatheCurve = "SineInOut";
    public const string rateRewardRoutine = "RateReward";
    public const string logWideScreen = "Screen 960 x 640: the camera is fitted";
    public const string logScreenHeight = "Screen height ";
    public const string logScreenWidth = ", width ";
    public const string logScreenResolutions = ", resolutions ";
    public const string logSavedLevel = "Saved level: ";
    public const string logCoinsRefreshed = "Coins refreshed";

    // ---- Peripheral scene components ----

    // Objects with this tag are nothing to the random faller (declared in
    // the data set's tag manager beside the colour tags).
    public const string fallerIgnoreTag = "Fixed";
    public const string logFallerTouched = "Faller: {0} touched by {1}";
    public const string logFallerLifted = "Faller lifted by ";
    public const string beginFadeMethod = "BeginFade";
    public const string fadeToBlackRoutine = "FadeToBlack";
    public const string fadeFromBlackRoutine = "FadeFromBlack";
    // The showcase tween's callbacks and its own arguments: the begin
    // handler gets a text, the step handler a flag, the finish handler a
    // number; the label names the tween, and one key of the showcase's own
    // rides along unread by the tween.
    public const string showcaseBegin = "OnShowcaseBegin";
    public const string showcaseStep = "OnShowcaseStep";
    public const string showcaseFinish = "OnShowcaseFinish";
    public const string showcaseBeginText = "Showcase begins";
    public const float showcaseFinishNumber = 5.0f;
    public const string showcaseLabel = "Showcase";
    public const string showcaseOwnKey = "showcasenote";
    public const string showcaseOwnValue = "a key the tween does not read";
    public const string logShowcaseBegin = "Showcase: ";
    public const string logShowcaseStep = "Showcase step: ";
    public const string logShowcaseFinish = "Showcase finished: ";
    public const string completeMethod = "Complete";
    public const string changeRoutine = "ChangeRoutine";
    public const string logColourYellow = "Colour switcher: yellow";
    // The object whose touch flashes a spin flash.
    public const string flashTriggerName = "FlashTrigger";
    public const string spinFlashRoutine = "Flash";
}

#pragma once
// The game tests' frames, folders and recorded natives.
//
// Frames: each C# test runs on real player-loop frames with a clock the test
// drives (TavixEngine.Tests.GameHost.Step(frames, seconds): the clock moves
// by seconds before each frame; the fixed step follows the time manager's).
//
// Folders: every test gets a fresh, empty XDG_DATA_HOME, and the player's
// documents folder is the host's rule over it (HostDocumentsPath), so the
// persistent data folder is empty at the start of each test. TAVIX_SAVE_KEY
// holds the tests' save key (GameHost.testSaveKey) at the start of each.
//
// Natives not built yet answer through recorders whose calls are text lines
// (GameHost.TakeCalls): Game Center's (signed in when the test says so with
// GameHost.SetSignedIn; "AuthenticateCallbackWrapper" answered at once, as
// the report callbacks are; score and progress reports and the two views
// recorded; an empty friends list), Animator.updateMode and AudioSource.Play
// ("AudioSource.Play <object>").
// GameHost.SetSceneBuildIndex(i) makes the active scene report build index
// i for the test; GameHost.SeedRandom(seed) seeds the engine's generator;
// GameHost.NewSprite(name) makes a sprite and GameHost.SpriteOf(renderer)
// reads the one a sprite renderer draws. The game's tags ("Red", "Yellow", "Fixed",
// "Rainbow") are declared in the tag manager, as the data builder declares
// them. GameHost.AddTextResource(path, text) adds a text asset to the data set's
// resources for the test. GameHost.LoadEmptyScene does what a single scene load does to the objects
// of the open scene: those kept by DontDestroyOnLoad stay, the others go.
//
// Screen, input and scenes: a screen of 1024 x 768 that GameHost.SetScreen
// resizes; GameHost.Touch hands touch events to the engine's touch table
// (published at the start of the next frame, as the shell does);
// GameHost.SetKey holds keys in the host's input manager. Scene loads are
// recorded ("LoadScene <index>" or "LoadScene <name>"), not made;
// GameHost.SetSceneName sets the active scene's name; GameHost.SetResource
// makes Resources.Load answer an object of the test for a path. The Animator
// natives are recorded ("Animator.Play <object> <state> <layer>", Rebind,
// SetBool, SetInteger, SetTrigger, speed); the particle systems' Play, Stop
// and Simulate are recorded with their object and then run.
//
// 2D physics: a world without gravity stepped in the frames' fixed steps;
// GameHost.AddTrigger puts a one-unit box trigger on an object, so bodies
// moving into each other get the trigger messages. Canvases find a blank
// "UI/Default" shader for their default material (nothing is drawn).
//
// The rewarded-video service's bridge is recorded ("Ads.Init <id>
// <test|live>", "Ads.CanShow <zone>", "Ads.Show <zone>"): ready or not
// (GameHost.SetAdReady), and an accepted show reports through the engine's
// event entries as the service does (GameHost.SetAdOutcome), delivered by
// the next frame's message loop. The shell's rating service is linked in
// and exported, as in the player (the scripts import it from the program):
// GameHost.RatingPagesShown, GameHost.SetRatingAvailable.
//
// Main thread.

// Internal calls of the host and the recorders; once, after the runtime
// starts.
void RegisterGameHost();

// Around each C# test: a fresh data folder, the frame managers, two warm-up
// frames and empty records; then the objects the test made, the managers,
// the records and the folder go.
void SetUpGameFrames();
void TearDownGameFrames();

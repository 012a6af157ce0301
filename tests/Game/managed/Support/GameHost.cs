using System.IO;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's frames, folders and recorded natives (tests/Game/GameHost.h).
    public static class GameHost
    {
        // Runs whole player-loop frames, the clock moving by seconds before each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Step(int frames, float seconds);

        // The recorded native calls since the last take, one line each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // The save key TAVIX_SAVE_KEY holds at the start of each test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TestSaveKey();

        // Whether Game Center reports the local player signed in.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSignedIn(bool signedIn);

        // The open scene's objects go, those kept across loads stay.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadEmptyScene();

        // A text asset of the data set's resources, for this test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddTextResource(string path, string text);

        // The build index the active scene reports for the rest of the test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSceneBuildIndex(int buildIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SeedRandom(int seed);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite NewSprite(string name);

        // The sprite the renderer draws.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite SpriteOf(SpriteRenderer renderer);

        // The screen's size in pixels (1024 x 768 at the start of each test).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreen(int width, int height);

        // A touch event of host finger index (0-7) at engine pixels (y up),
        // published by the next frame; phase as TouchPhase.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Touch(int finger, int phase, float x, float y);

        // A key of the engine's key table held or released.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKey(int key, bool down);

        // The name the active scene reports for the rest of the test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSceneName(string name);

        // What Resources.Load answers for the path during this test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResource(string path, Object asset);

        // A box collider on the object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Collider2D AddTrigger(GameObject gameObject);

        // The calls waiting in the delayed-call queue (Invoke, coroutine
        // waits), of every object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingCalls();

        // Whether the rewarded-video service can show a video (true at the
        // start of each test), and how the next one shown ends: 0 failed,
        // 1 skipped, 2 completed (at the start). Its reports arrive in the
        // next frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAdReady(bool ready);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAdOutcome(int outcome);

        // The store's rating pages the shell opened in this run, and whether
        // it can open one (true at the start of each test).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RatingPagesShown();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRatingAvailable(bool available);

        // A finger down at one point and up at another, a frame apart.
        public static void Swipe(int finger, Vector2 from, Vector2 to)
        {
            Touch(finger, (int)TouchPhase.Began, from.x, from.y);
            Step(1, 0.016f);
            Touch(finger, (int)TouchPhase.Ended, to.x, to.y);
            Step(1, 0.016f);
        }

        // The save file of a store with the default name.
        public static string SavePath
        {
            get { return Application.persistentDataPath + "/" + GameTexts.saveFileName; }
        }

        // A test starts with nothing recorded.
        public static void Reset()
        {
            TakeCalls();
            Time.timeScale = 1f;
        }

        public static string ReadSave()
        {
            return File.ReadAllText(SavePath);
        }
    }
}

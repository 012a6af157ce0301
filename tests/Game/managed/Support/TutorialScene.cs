using TavixEngine.SocialPlatforms;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The first scene built in the test: the game-flow object with its store
    // and tutorial manager (every reference set, the step-0 hints active),
    // and the two tutorial characters with their bars and hints; the run's
    // persistent sound object and restart marker unless the scene's start is
    // to be the run's first. Starts run on the next frame. Frames of 0.05 s.
    public class TutorialScene
    {
        public const float frame = 0.05f;

        public TutorialManager manager;
        public SaveStore store;
        public TutorialMover first;
        public TutorialMover second;

        public SaveRecord Record
        {
            get { return store.record; }
        }

        // firstOfRun: the scene's first start in the run (no persistent
        // sound object yet: its start makes one and shows the title);
        // otherwise the run's once-objects exist already.
        public static TutorialScene Make(bool firstOfRun = false)
        {
            GameHost.SetSignedIn(false);
            Social.localUser.Authenticate(success => { });
            GameHost.Reset();
            TweenComponent.registry.Clear();
            GameHost.SetSceneBuildIndex(0);
            var scene = new TutorialScene();
            if (!firstOfRun && GameObject.Find(GameTexts.persistentSoundName) == null)
            {
                new GameObject(GameTexts.persistentSoundName).AddComponent<AudioSource>();
                new GameObject(GameTexts.restartMarkerName);
            }
            var flowObject = new GameObject(GameTexts.gameFlowObjectName);
            scene.store = flowObject.AddComponent<SaveStore>();
            scene.store.record = new SaveRecord();
            TutorialManager m = flowObject.AddComponent<TutorialManager>();
            scene.manager = m;
            m.saveStore = scene.store;
            m.eatSound = flowObject.AddComponent<AudioSource>();
            m.endSound = new GameObject("end sound").AddComponent<AudioSource>();
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            m.scoreText = PlayScene.UIChild<Text>(canvas, "score");
            m.coinText = PlayScene.UIChild<Text>(canvas, "coins");
            m.bestText = PlayScene.UIChild<Text>(canvas, "best");
            m.continueObject = Shown("continue", false);
            // The once-a-run objects' prefabs: their clones are found by name.
            m.markerPrefab = new GameObject("RestartMarker");
            m.markerPrefab.AddComponent<KeepAlive>();
            m.soundPrefab = new GameObject("SoundKeeper");
            m.soundPrefab.AddComponent<AudioSource>();
            m.soundPrefab.AddComponent<KeepAlive>();
            m.hintZeroA = Shown("hint 0A", true);
            m.hintZeroB = Shown("hint 0B", true);
            m.hintOneA = Shown("hint 1A", false);
            m.hintOneB = Shown("hint 1B", false);
            m.hintTwo = Shown("hint 2", false);
            m.hintThree = Shown("hint 3", false);
            m.hintOddSteps = Shown("hint odd", false);
            m.hintEarlySteps = Shown("hint early", false);
            m.revealAtTwo = new GameObject("reveal 2");
            m.revealAtTwo.AddComponent<SpriteRenderer>().enabled = false;
            m.revealAtThree = new GameObject("reveal 3");
            m.revealAtThree.AddComponent<SpriteRenderer>().enabled = false;
            m.hintAnimator = new GameObject("hints").AddComponent<Animator>();
            m.finishObject = Shown("finish", false);
            m.titlePanel = Shown("title", false);
            m.hitMarkerA = new GameObject("hitA");
            m.hitMarkerA.AddComponent<ParticleSystem>();
            m.hitMarkerB = new GameObject("hitB");
            m.hitMarkerB.AddComponent<ParticleSystem>();
            m.spawner = new GameObject("spawner").AddComponent<SpawnSchedule>();
            m.endGraphic = PlayScene.UIChild<Image>(canvas, "end graphic");
            m.endGraphic.color = new Color(1f, 1f, 1f, 0f);
            m.dimGraphic = PlayScene.UIChild<Image>(canvas, "dim graphic");
            m.dimGraphic.color = new Color(0f, 0f, 0f, 0f);
            m.dimObject = Shown("dim", true);
            Image barOne = PlayScene.UIChild<Image>(canvas, "bar one");
            Image barTwo = PlayScene.UIChild<Image>(canvas, "bar two");
            scene.first = NewMover(GameTexts.firstCharacterName, GameTexts.firstPlayerTag, m, barOne, barOne, barTwo);
            scene.second = NewMover(GameTexts.secondCharacterName, GameTexts.secondPlayerTag, m, barTwo, barOne,
                                    barTwo);
            m.firstPlayer = scene.first;
            m.secondPlayer = scene.second;
            return scene;
        }

        public TutorialScene Started()
        {
            GameHost.Step(1, frame);
            Time.timeScale = 1f;
            GameHost.TakeCalls();
            return this;
        }

        public static GameObject Shown(string name, bool active)
        {
            var gameObject = new GameObject(name);
            gameObject.SetActive(active);
            return gameObject;
        }

        static TutorialMover NewMover(string name, string tag, TutorialManager manager, Image bar, Image barOne,
                                      Image barTwo)
        {
            var character = new GameObject(name);
            character.tag = tag;
            var mover = character.AddComponent<TutorialMover>();
            mover.body = character.AddComponent<Rigidbody2D>();
            mover.bodySprite = new GameObject(name + " body");
            mover.bodySprite.transform.parent = character.transform;
            mover.flashSpriteA = new GameObject(name + " flash A").AddComponent<SpriteRenderer>();
            mover.flashSpriteB = new GameObject(name + " flash B").AddComponent<SpriteRenderer>();
            mover.finA = new GameObject(name + " finA");
            mover.finB = new GameObject(name + " finB");
            mover.manager = manager;
            mover.lockObject = Shown(name + " lock", false);
            mover.progressBar = bar;
            bar.type = Image.Type.Filled;
            bar.fillAmount = 0f;
            mover.hintObject = Shown(name + " hint", true);
            mover.doneSound = new GameObject(name + " done").AddComponent<AudioSource>();
            mover.barOne = barOne;
            mover.barTwo = barTwo;
            return mover;
        }
    }
}

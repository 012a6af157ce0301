using TavixEngine.SocialPlatforms;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A play scene built in the test: the game-flow object with its store and
    // manager (every scene reference set), the steering object, the restart
    // marker's prefab, the character prefabs in the resources and, when
    // asked, two characters. Frames of 0.02 s.
    public class PlayScene
    {
        public const float frame = 0.02f;

        public GameObject flowObject;
        public SaveStore store;
        public GameFlow flow;
        public SwipeKeySteering steering;
        public PlayerMover first;
        public PlayerMover second;
        public GameObject homeHolder;
        public GameObject carrierHolder;

        public SaveRecord Record
        {
            get { return store.record; }
        }

        // The scene's objects made, Start not yet run (the next frame runs it).
        public static PlayScene Make(int buildIndex, bool withPlayers)
        {
            // The platform keeps its user for the process: signed out.
            GameHost.SetSignedIn(false);
            Social.localUser.Authenticate(success => { });
            GameHost.Reset();
            TweenComponent.registry.Clear();
            GameHost.SetSceneBuildIndex(buildIndex);
            var scene = new PlayScene();
            scene.flowObject = new GameObject(GameTexts.gameFlowObjectName);
            scene.store = scene.flowObject.AddComponent<SaveStore>();
            scene.flow = scene.flowObject.AddComponent<GameFlow>();
            GameFlow flow = scene.flow;
            flow.spawner = new GameObject("spawner").AddComponent<ItemSpawner>();
            // An empty pool: the spawner's steps take nothing.
            flow.spawner.itemPool = new GameObject("pool");
            flow.spawner.activeHolder = new GameObject("active");
            flow.spawner.saveStore = scene.store;
            scene.homeHolder = new GameObject(GameTexts.homeHolderName);
            scene.carrierHolder = new GameObject(GameTexts.carrierHolderName);
            GameHost.SetResource(GameTexts.eatEffect, EffectPrefab("eat effect"));
            GameHost.SetResource(GameTexts.firstSceneEatEffect, EffectPrefab("first eat effect"));
            flow.eatSound = flow.gameObject.AddComponent<AudioSource>();
            flow.endSound = new GameObject("end sound").AddComponent<AudioSource>();
            flow.newBestSound = new GameObject("new best sound").AddComponent<AudioSource>();
            flow.newBestEffect = new GameObject("new best").AddComponent<ParticleSystem>();
            flow.newBestAnimator = flow.newBestEffect.gameObject.AddComponent<Animator>();
            flow.hitMarkerA = new GameObject("hitA");
            flow.hitMarkerA.AddComponent<ParticleSystem>();
            flow.hitMarkerB = new GameObject("hitB");
            flow.hitMarkerB.AddComponent<ParticleSystem>();
            var endMenu = new GameObject("end menu");
            flow.endMenuItem = new GameObject("end menu item");
            flow.endMenuItem.transform.parent = endMenu.transform;
            endMenu.SetActive(false);
            flow.endMenuItem.SetActive(false);
            flow.endPanel = new GameObject("end panel");
            flow.endPanel.SetActive(false);
            flow.levelPanel = new GameObject("level panel");
            flow.levelPanel.SetActive(false);
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            flow.scoreText = UIChild<Text>(canvas, "score");
            flow.bestText = UIChild<Text>(canvas, "best");
            flow.coinText = UIChild<Text>(canvas, "coins");
            var graphic = UIChild<Image>(canvas, "end graphic");
            graphic.color = new Color(1f, 1f, 1f, 0f);
            graphic.gameObject.SetActive(false);
            flow.endGraphic = graphic;
            // Only the prefab's clone is named as the marker.
            flow.markerPrefab = new GameObject("RestartMarker");
            flow.markerPrefab.AddComponent<KeepAlive>();
            scene.steering = new GameObject(GameTexts.steeringObjectName).AddComponent<SwipeKeySteering>();
            for (int i = 0; i < 3; ++i)
            {
                // Active, so that their clones can be found by name.
                GameHost.SetResource(GameTexts.firstCharacterResources[i], new GameObject("PlayerLeft" + i));
                GameHost.SetResource(GameTexts.secondCharacterResources[i], new GameObject("PlayerRight" + i));
            }
            if (withPlayers)
            {
                scene.first = NewPlayer("PlayerLeft");
                scene.second = NewPlayer("PlayerRight");
            }
            return scene;
        }

        public static T UIChild<T>(GameObject canvas, string name) where T : Component
        {
            var child = new GameObject(name);
            child.transform.parent = canvas.transform;
            return child.AddComponent<T>();
        }

        // An eat effect's prefab: an animator on an object of that name.
        static GameObject EffectPrefab(string name)
        {
            GameObject prefab = Prefab(name);
            prefab.AddComponent<Animator>();
            return prefab;
        }

        // The level help panel with its animator and first child (a button),
        // the pause button with its animator, and the dimmer; the panel is
        // named by its key and active (shown when the scene starts).
        public void AddHelp(string key)
        {
            flow.helpPanel = new GameObject(key);
            flow.helpAnimator = flow.helpPanel.AddComponent<Animator>();
            UIChild<Button>(flow.helpPanel, key + " confirm");
            flow.pauseButton = new GameObject("pause");
            flow.pauseButton.AddComponent<Button>();
            flow.pauseButton.AddComponent<Animator>();
            flow.dimOverlay = new GameObject("dimmer").AddComponent<SpriteRenderer>();
            flow.dimOverlay.color = new Color(0.2f, 0.3f, 0.4f, 0f);
            // Clear and not rendering, as the play scenes build it.
            flow.dimOverlay.enabled = false;
            flow.bonusObject = new GameObject("bonus");
            flow.bonusObject.SetActive(false);
        }

        // Runs the pending Starts (time stays as Start left it).
        public PlayScene Started()
        {
            GameHost.Step(1, frame);
            return this;
        }

        // The saves the action made.
        public static int SavesDuring(System.Action action)
        {
            int saves = 0;
            foreach (LoggedEntry entry in TestLog.During(action))
            {
                if (entry.message.StartsWith(GameTexts.logSaved))
                    ++saves;
            }
            return saves;
        }

        // The record as the save file holds it now.
        public SaveRecord Saved()
        {
            return ReadRecord(store);
        }

        public static SaveRecord ReadRecord(SaveStore store)
        {
            return (SaveRecord)store.codec.FromXml(store.codec.ReadFile(GameHost.SavePath), typeof(SaveRecord));
        }

        // An inactive object standing for a prefab of the resources.
        public static GameObject Prefab(string name)
        {
            var prefab = new GameObject(name);
            prefab.SetActive(false);
            return prefab;
        }

        // A character with its body, body sprite, flash overlay and fins;
        // its Start registers it on the next frame.
        public static PlayerMover NewPlayer(string name)
        {
            var player = new GameObject(name);
            player.AddComponent<AudioSource>();
            var mover = player.AddComponent<PlayerMover>();
            mover.body = player.AddComponent<Rigidbody2D>();
            mover.bodySprite = new GameObject(name + " body");
            mover.bodySprite.transform.parent = player.transform;
            mover.flashObject = new GameObject(name + " flash");
            mover.flashObject.AddComponent<SpriteRenderer>();
            mover.flashObject.transform.parent = player.transform;
            mover.finA = new GameObject(name + " finA");
            mover.finB = new GameObject(name + " finB");
            return mover;
        }

        // An object of that name with a trigger collider, to be the other
        // side of a contact.
        public static Collider2D Toucher(string name)
        {
            return GameHost.AddTrigger(new GameObject(name));
        }

        public static void Enter(Component receiver, Collider2D other)
        {
            receiver.gameObject.SendMessage("OnTriggerEnter2D", other);
        }

        public static void Exit(Component receiver, Collider2D other)
        {
            receiver.gameObject.SendMessage("OnTriggerExit2D", other);
        }
    }
}

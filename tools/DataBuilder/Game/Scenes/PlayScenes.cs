using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // What a play scene is made of, for the levels to add to.
    internal class PlayScene
    {
        internal Camera camera;
        internal GameObject flowObject;
        internal GameFlow flow;
        internal SaveStore store;
        internal GameObject canvas;
        internal GameObject field;
        internal ItemSpawner spawner;
        internal GameObject home;
        internal AudioSource buttonSound;
    }

    // The play scenes: build index 1 (the scene after the tutorial) and the
    // levels of the rotation. Each has the game-flow object with GameFlow and
    // SaveStore, the named camera, the steering object, the walls, the item
    // spawner with its pool, carriers and eaters, the hit markers, and the
    // canvas with the counters, the end graphic, the end and level panels and
    // the end menu. The characters come from the resources at the start.
    internal static class PlayScenes
    {
        // Field bounds inside the walls.
        internal const float halfWidth = 6.2f;
        internal const float halfHeight = 3.9f;

        internal static void BuildFirstPlayScene()
        {
            Build(Kit.fieldColour, false);
        }

        // pairs: the level of pairs, whose pair spawner takes the item
        // spawner's place (on the game-flow object, Levels).
        internal static PlayScene Build(Color background, bool pairs)
        {
            var scene = new PlayScene();
            scene.camera = Common.MainCamera(background);
            scene.flowObject = Kit.Obj(GameTexts.gameFlowObjectName, null);
            scene.store = scene.flowObject.AddComponent<SaveStore>();
            GameFlow flow = scene.flowObject.AddComponent<GameFlow>();
            scene.flow = flow;
            flow.saveStore = scene.store;
            flow.markerPrefab = Prefabs.RestartMarker;
            flow.eatSound = Kit.SoundObject("EatSound", scene.flowObject, "eat");
            flow.endSound = Kit.SoundObject("EndSound", scene.flowObject, "end");
            flow.newBestSound = Kit.SoundObject("NewBestSound", scene.flowObject, "new-best");

            GameObject steering = Kit.Obj(GameTexts.steeringObjectName, null);
            steering.AddComponent<SwipeKeySteering>();
            steering.AddComponent<FingerDownDetector>();
            steering.AddComponent<FingerUpDetector>();

            scene.field = Common.Bumpers(halfWidth, halfHeight);
            Items(scene, pairs);
            flow.hitMarkerA = Common.HitMarker("HitMarkerA", Common.redParticles);
            flow.hitMarkerB = Common.HitMarker("HitMarkerB", Common.yellowParticles);

            GameObject dim = Kit.Piece("DimOverlay", null, "white", 0f, 0f, Kit.orderEffect + 5);
            Kit.Scale(dim, 20f * 8f, 12f * 8f);
            dim.GetComponent<SpriteRenderer>().color = new Color(0f, 0f, 0f, 0f);
            // Clear, it draws nothing: the flow turns its renderer on to dim.
            dim.GetComponent<SpriteRenderer>().enabled = false;
            flow.dimOverlay = dim.GetComponent<SpriteRenderer>();

            Canvas(scene);
            return scene;
        }

        // The spawner and its pool: items on a grid away from where the
        // characters start, hidden until spawned; a wheel of two carriers that
        // takes hidden items round; an eater on each side.
        static void Items(PlayScene scene, bool pairs)
        {
            GameObject home = Kit.Obj(GameTexts.homeHolderName, null);
            scene.home = home;
            float[] columns = { -4.6f, -1.5f, 1.5f, 4.6f };
            float[] rows = { -1.2f, 0.9f, 2.8f };
            foreach (float y in rows)
            {
                foreach (float x in columns)
                    Item(home, x, y);
            }
            GameObject wheel = Kit.Obj("CarrierWheel", null, 0f, 0f);
            wheel.AddComponent<SlowSpinner>();
            Kit.Obj(GameTexts.carrierHolderName, wheel);
            for (int i = 0; i < 2; ++i)
            {
                GameObject carrier = Kit.Piece(GameTexts.carrierName, wheel, "carrier", i == 0 ? -1.5f : 1.5f, -1.2f,
                                               Kit.orderField);
                Kit.Scale(carrier, 0.7f, 0.7f);
                Kit.Box(carrier, 1f, 1f, true);
            }
            GameObject eater = Kit.Piece(GameTexts.eaterName, null, "eater", -halfWidth + 0.6f, -3.2f, Kit.orderField);
            Kit.Scale(eater, 0.7f, 0.7f);
            Kit.Box(eater, 1f, 1f, true);
            GameObject bigEater = Kit.Piece(GameTexts.secondEaterName, null, "eater", halfWidth - 0.6f, -3.2f,
                                            Kit.orderField);
            bigEater.transform.localEulerAngles = new Vector3(0f, 0f, 180f);
            Kit.Box(bigEater, 1f, 1f, true);

            if (pairs)
                return;
            GameObject spawnerObject = Kit.Obj("Spawner", null);
            ItemSpawner spawner = spawnerObject.AddComponent<ItemSpawner>();
            spawner.itemPool = home;
            spawner.activeHolder = home;
            spawner.kindSprite0 = Kit.SpriteNamed("item-red");
            spawner.kindSprite1 = Kit.SpriteNamed("item-yellow");
            spawner.kindSprite2 = Kit.SpriteNamed("item-star");
            spawner.saveStore = scene.store;
            scene.spawner = spawner;
            scene.flow.spawner = spawner;
        }

        internal static GameObject Item(GameObject parent, float x, float y)
        {
            GameObject item = Kit.Obj("Item", parent, x, y);
            item.tag = GameTexts.redTag;
            SpriteRenderer renderer = Kit.Draw(item, "item-red", Kit.orderItem);
            renderer.enabled = false;
            Kit.Box(item, 0.6f, 0.6f, true);
            item.AddComponent<ItemContact>();
            return item;
        }

        static void Canvas(PlayScene scene)
        {
            GameFlow flow = scene.flow;
            GameObject canvas = Kit.Canvas("Canvas", scene.camera, Kit.canvasOrder, true);
            scene.canvas = canvas;
            Kit.EventSystemObject();
            Hud hud = Common.Counters(canvas);
            flow.scoreText = hud.score;
            flow.bestText = hud.best;
            flow.coinText = hud.coins;

            GameObject newBest = Kit.Ui("NewBest", canvas, 0.5f, 1f, 0f, -120f, 400f, 50f);
            // Shown by its animator only while a new best is announced.
            Kit.Label(newBest, "New best!", 34, new Color(1f, 0.85f, 0.3f, 1f));
            flow.newBestAnimator = Kit.Animate(newBest, "newbest");
            flow.newBestEffect = Kit.Sparkle(newBest, new Color(1f, 0.85f, 0.3f, 1f), false);

            Image end = Kit.Picture(Kit.Fill("EndGraphic", canvas), "white", new Color(1f, 1f, 1f, 0f));
            end.raycastTarget = false;
            flow.endGraphic = end;
            // The end fade shows it; until then it would be drawn transparent
            // over the whole screen every frame.
            Kit.Inactive(end.gameObject);

            // The round-over panel shows the round's score and the best itself:
            // the end fade's white sheet covers the counters at the top.
            GameObject endPanel = Kit.Panel("EndPanel", canvas, 0f, 150f, 600f, 220f, Kit.panelColour);
            Kit.LabelObject("Label", endPanel, "Round over", 54, Kit.white, 0.5f, 1f, 0f, -60f, 600f, 80f);
            RoundSummary summary = endPanel.AddComponent<RoundSummary>();
            summary.gameFlow = flow;
            Color counters = new Color(1f, 0.85f, 0.3f, 1f);
            summary.scoreText = Kit.LabelObject("RoundScore", endPanel, GameTexts.summaryScorePrefix + "0", 42,
                                                counters, 0.5f, 0f, -140f, 55f, 280f, 60f);
            summary.bestText = Kit.LabelObject("RoundBest", endPanel, GameTexts.bestPrefix + "0", 42, counters, 0.5f,
                                               0f, 140f, 55f, 280f, 60f);
            Kit.Inactive(endPanel);
            flow.endPanel = endPanel;

            GameObject levelPanel = Kit.Panel("LevelPanel", canvas, 0f, 140f, 560f, 140f, Kit.panelColour);
            Kit.LabelObject("Label", levelPanel, "Level complete", 54, Kit.white, 0.5f, 0.5f, 0f, 0f, 560f, 140f);
            Kit.Inactive(levelPanel);
            flow.levelPanel = levelPanel;

            // The end menu: the tutorial entry (shown once the tutorial was
            // opened from a menu), play on, and the leaderboard, in a row
            // centred whichever of them show.
            GameObject menu = Kit.Ui("EndMenu", canvas, 0.5f, 0.5f, 0f, -90f, 900f, 120f);
            HorizontalLayoutGroup row = menu.AddComponent<HorizontalLayoutGroup>();
            row.childAlignment = TextAnchor.MiddleCenter;
            row.spacing = 40f;
            row.childForceExpandWidth = false;
            row.childForceExpandHeight = false;
            Kit.Inactive(menu);
            scene.buttonSound = Kit.SoundObject("ButtonSound", menu, "button");
            GameObject tutorial = MenuButton(menu, "TutorialButton", "Tutorial", 0f, 0f, "OpenTutorial",
                                             scene.buttonSound);
            Kit.Inactive(tutorial);
            flow.endMenuItem = tutorial;
            MenuButton(menu, "PlayButton", "Play", 0f, 0f, "Play", scene.buttonSound);
            MenuButton(menu, "LeaderboardButton", "Best", 0f, 0f, "ShowLeaderboard", scene.buttonSound);
        }

        internal static GameObject MenuButton(GameObject menu, string name, string label, float x, float y, string method,
                                              AudioSource buttonSound)
        {
            Button button = Kit.ButtonObject(name, menu, label, 0.5f, 0.5f, x, y, 240f, 84f);
            // The end menu's row sizes its buttons by their layout element.
            LayoutElement size = button.gameObject.AddComponent<LayoutElement>();
            size.preferredWidth = 240f;
            size.preferredHeight = 84f;
            MenuController controller = button.gameObject.AddComponent<MenuController>();
            controller.buttonSound = buttonSound;
            Kit.OnClick(button, controller, method);
            return button.gameObject;
        }
    }
}

using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // Build index 0: the tutorial field with its two characters, hints,
    // tiles, items and spawner; the canvas with the counters, the progress
    // bars, the end graphics, the hand-over text, the title panel (shown at
    // the first start of a run and after a round) and the shop screen.
    internal static class TitleScene
    {
        // Where the characters begin: the first at the top left, the second
        // at the bottom right; their glides take them round the corners.
        const float kCorner = 3.5f;
        const float kRow = 2.5f;

        internal static void Build()
        {
            Camera camera = Common.MainCamera(Kit.titleColour);
            GameObject flow = Kit.Obj(GameTexts.gameFlowObjectName, null);
            SaveStore store = flow.AddComponent<SaveStore>();
            TutorialManager manager = flow.AddComponent<TutorialManager>();
            manager.saveStore = store;
            manager.markerPrefab = Prefabs.RestartMarker;
            manager.soundPrefab = Prefabs.SoundKeeper;
            manager.eatSound = Kit.SoundObject("EatSound", flow, "eat");
            manager.endSound = Kit.SoundObject("EndSound", flow, "end");

            GameObject social = Kit.Obj("SocialLogin", null);
            social.AddComponent<SocialLoginAtStart>();

            Common.Bumpers(5.6f, 3.8f);

            // ---- Canvas ----
            GameObject canvas = Kit.Canvas("Canvas", camera, Kit.canvasOrder, true);
            Kit.EventSystemObject();
            Hud hud = Common.Counters(canvas);
            manager.scoreText = hud.score;
            manager.bestText = hud.best;
            manager.coinText = hud.coins;
            Image barOne = ProgressBar(canvas, "BarOne", -1f);
            Image barTwo = ProgressBar(canvas, "BarTwo", 1f);

            GameObject overlays = Kit.Fill("Overlays", canvas);
            manager.dimObject = overlays;
            Image dim = Kit.Picture(Kit.Fill("Dim", overlays), "white", new Color(0f, 0f, 0f, 0f));
            dim.raycastTarget = false;
            manager.dimGraphic = dim;
            Image end = Kit.Picture(Kit.Fill("EndGraphic", overlays), "white", new Color(1f, 1f, 1f, 0f));
            end.raycastTarget = false;
            manager.endGraphic = end;

            GameObject finish = Kit.Ui("Finish", canvas, 0.5f, 0.5f, 0f, 0f, 700f, 160f);
            Kit.Picture(finish, "ui-panel", Kit.panelColour);
            Kit.LabelObject("Label", finish, "Well done!", 56, Kit.white, 0.5f, 0.5f, 0f, 0f, 700f, 160f);
            Kit.Inactive(finish);
            manager.finishObject = finish;

            Button badge;
            GameObject title = TitlePanel(canvas, manager, out badge);
            manager.titlePanel = title;
            GameObject shop = ShopScreen.Build(canvas, store);
            Kit.OnClick(badge, shop, "SetActive", true);

            // ---- The field ----
            GameObject hints = Kit.Obj("Hints", null);
            manager.hintAnimator = Kit.Animate(hints, "hints");
            manager.hintZeroA = Hint("HintZeroA", hints, -kCorner + 0.9f, 0f, 180f, true);
            manager.hintZeroB = Hint("HintZeroB", hints, kCorner - 0.9f, 0f, 0f, true);
            manager.hintOneA = Hint("HintOneA", hints, 0f, -kRow + 0.9f, -90f, false);
            manager.hintOneB = Hint("HintOneB", hints, 0f, kRow - 0.9f, 90f, false);
            manager.hintTwo = Hint("HintTwo", hints, -kCorner + 0.9f, 0f, 180f, false);
            manager.hintThree = Hint("HintThree", hints, kCorner - 0.9f, 0f, 0f, false);
            // The characters' own step hints: the first character's shows in
            // the steps it moves in (0, 1, 3), the second's in 0, 1 and 2.
            manager.hintOddSteps = Finger("HintOddSteps", hints, -1.6f, -3.4f);
            manager.hintEarlySteps = Finger("HintEarlySteps", hints, 1.6f, -3.4f);

            GameObject revealTwo = Kit.Piece("RevealTwo", null, "breather", -1.2f, 0f, Kit.orderField);
            revealTwo.GetComponent<SpriteRenderer>().enabled = false;
            manager.revealAtTwo = revealTwo;
            GameObject revealThree = Kit.Piece("RevealThree", null, "breather", 1.2f, 0f, Kit.orderField);
            revealThree.GetComponent<SpriteRenderer>().enabled = false;
            manager.revealAtThree = revealThree;

            GameObject tiles = Kit.Obj("Tiles", null);
            float[,] tilePlaces = { { 0f, -0.9f }, { 0f, 0.9f }, { -0.9f, 0f }, { 0.9f, 0f } };
            for (int i = 0; i < GameTexts.tileNames.Length; ++i)
            {
                GameObject tile = Kit.Piece(GameTexts.tileNames[i], tiles, "tile-" + new[] { "down", "up", "left", "right" }[i],
                                            tilePlaces[i, 0], tilePlaces[i, 1], Kit.orderField);
                Kit.Scale(tile, 0.6f, 0.6f);
                Kit.Box(tile, 1f, 1f, true);
            }
            // Above the top lane: a character gliding along it (its box reaches
            // y 2.94 where the glide stops) must not touch it.
            GameObject danger = Kit.Piece(GameTexts.dangerText, null, "danger", 0f, 3.45f, Kit.orderField);
            Kit.Scale(danger, 0.6f, 0.6f);
            Kit.Box(danger, 0.8f, 0.8f, true);

            TutorialMover first = Character(GameTexts.firstCharacterName, "A", "red", -kCorner, kRow, manager, title,
                                            manager.hintOddSteps, barOne, barOne, barTwo, true);
            TutorialMover second = Character(GameTexts.secondCharacterName, "A", "yellow", kCorner, -kRow, manager,
                                             title, manager.hintEarlySteps, barTwo, barOne, barTwo, false);
            manager.firstPlayer = first;
            manager.secondPlayer = second;

            GameObject steering = Kit.Obj(GameTexts.steeringObjectName, null);
            TutorialSwipeInput input = steering.AddComponent<TutorialSwipeInput>();
            input.firstPlayer = first;
            input.secondPlayer = second;
            steering.AddComponent<FingerDownDetector>();
            steering.AddComponent<FingerUpDetector>();

            // Items lie on the rows only the matching character glides along;
            // star items (eaten by either) on the columns both use.
            GameObject pool = Kit.Obj("ItemsPool", null);
            GameObject shown = Kit.Obj("ItemsShown", null);
            Kit.Obj(GameTexts.carrierHolderName, null);
            Item(pool, GameTexts.redTag, "item-red", -1.2f, -kRow, manager);
            Item(pool, GameTexts.redTag, "item-red", 1.2f, -kRow, manager);
            Item(pool, GameTexts.yellowTag, "item-yellow", 1.2f, kRow, manager);
            Item(pool, GameTexts.yellowTag, "item-yellow", -1.2f, kRow, manager);
            Item(pool, GameTexts.wildcardTag, "item-star", -kCorner, 0.8f, manager);
            Item(pool, GameTexts.wildcardTag, "item-star", kCorner, -0.8f, manager);
            GameObject carrier = Kit.Piece(GameTexts.carrierName, null, "carrier", 0f, -3.3f, Kit.orderField);
            Kit.Scale(carrier, 0.5f, 0.5f);
            Kit.Box(carrier, 1f, 1f, true);

            GameObject spawnerObject = Kit.Obj("Spawner", null);
            PairItemSpawner spawner = spawnerObject.AddComponent<PairItemSpawner>();
            spawner.itemPool = pool;
            spawner.activeHolder = shown;
            manager.spawner = spawner;

            manager.hitMarkerA = Common.HitMarker("HitMarkerA", Common.redParticles);
            manager.hitMarkerB = Common.HitMarker("HitMarkerB", Common.yellowParticles);
        }

        static Image ProgressBar(GameObject canvas, string name, float side)
        {
            GameObject back = Kit.Ui(name + "Back", canvas, 0.5f, 0f, side * 300f, 40f, 220f, 22f);
            Kit.Picture(back, "ui-bar", new Color(0f, 0f, 0f, 0.45f));
            Image bar = Kit.Picture(Kit.Fill(name, back), "ui-bar",
                                    side < 0f ? new Color(0.9f, 0.25f, 0.2f, 1f) : new Color(0.97f, 0.8f, 0.15f, 1f));
            bar.type = Image.Type.Filled;
            bar.fillMethod = Image.FillMethod.Horizontal;
            bar.fillAmount = 0f;
            return bar;
        }

        static GameObject Hint(string name, GameObject parent, float x, float y, float angle, bool active)
        {
            GameObject hint = Kit.Piece(name, parent, "hint-arrow", x, y, Kit.orderEffect);
            hint.transform.localEulerAngles = new Vector3(0f, 0f, angle);
            if (!active)
                Kit.Inactive(hint);
            return hint;
        }

        static GameObject Finger(string name, GameObject parent, float x, float y)
        {
            GameObject hint = Kit.Piece(name, parent, "hint-finger", x, y, Kit.orderEffect);
            hint.GetComponent<SpriteRenderer>().color = new Color(1f, 1f, 1f, 0.8f);
            return hint;
        }

        static TutorialMover Character(string name, string key, string colour, float x, float y, TutorialManager manager,
                                       GameObject title, GameObject hint, Image bar, Image barOne, Image barTwo,
                                       bool first)
        {
            GameObject root = Kit.Obj(name, null, x, y);
            root.tag = first ? GameTexts.firstPlayerTag : GameTexts.secondPlayerTag;
            Rigidbody2D body = GameBuild.AddBody(root, false);
            Kit.Box(root, 0.8f, 0.8f, true);
            Prefabs.CharacterParts parts = Prefabs.Parts(root, key, colour);
            GameObject glow = Kit.Obj("Glow", parts.body);
            Kit.Draw(glow, "dot", Kit.orderCharacter + 2, Kit.clear);
            Kit.Scale(glow, 4f, 4f);
            TutorialMover mover = root.AddComponent<TutorialMover>();
            mover.finA = parts.finA;
            mover.finB = parts.finB;
            mover.body = body;
            mover.bodySprite = parts.body;
            mover.flashSpriteA = parts.flash.GetComponent<SpriteRenderer>();
            mover.flashSpriteB = glow.GetComponent<SpriteRenderer>();
            mover.manager = manager;
            // Swipes on the title panel and the shop move no character.
            mover.lockObject = title;
            mover.progressBar = bar;
            mover.hintObject = hint;
            mover.doneSound = Kit.SoundObject("DoneSound", root, "done");
            mover.barOne = barOne;
            mover.barTwo = barTwo;
            return mover;
        }

        static void Item(GameObject pool, string tag, string sprite, float x, float y, TutorialManager manager)
        {
            GameObject item = Kit.Obj("Item", pool, x, y);
            item.tag = tag;
            SpriteRenderer renderer = Kit.Draw(item, sprite, Kit.orderItem);
            renderer.enabled = false;
            Kit.Box(item, 0.6f, 0.6f, true);
            item.AddComponent<TutorialItemContact>().manager = manager;
        }

        // The title panel: the game's name, the counters' frame, the play,
        // tutorial, rate, leaderboard and shop (badge) buttons, the restart
        // button, the continue note and the decorations. Shown by the
        // manager, so it is stored inactive.
        static GameObject TitlePanel(GameObject canvas, TutorialManager manager, out Button badge)
        {
            GameObject title = Kit.Fill("TitlePanel", canvas);
            Kit.Picture(title, "white", new Color(0.1f, 0.14f, 0.26f, 0.92f));
            Kit.Inactive(title);
            Kit.LabelObject("Name", title, "TAVIX", 110, new Color(1f, 0.85f, 0.3f, 1f), 0.5f, 0.5f, 0f, 170f, 600f,
                            140f);
            AudioSource buttonSound = Kit.SoundObject("ButtonSound", title, "button");

            MenuButton(title, "PlayButton", "Play", 0f, 20f, 300f, 84f, "Play", buttonSound);
            MenuButton(title, "TutorialButton", "Tutorial", -260f, -100f, 220f, 64f, "OpenTutorial", buttonSound);
            MenuButton(title, GameTexts.rateButtonName, "Rate +30", 0f, -100f, 220f, 64f, "RateForCoins", buttonSound);
            MenuButton(title, "LeaderboardButton", "Best", 260f, -100f, 220f, 64f, "ShowLeaderboard", buttonSound);

            // The badge button opens the shop; its first child is the badge's
            // background, its second the badge's label.
            badge = Kit.ButtonObject(GameTexts.badgeButtonName, title, null, 0.5f, 0.5f, -420f, 20f, 140f, 84f);
            GameObject badgeBack = Kit.Ui("Badge", badge.gameObject, 0.5f, 0.5f, 55f, 36f, 36f, 36f);
            Kit.Picture(badgeBack, "ui-badge", Kit.white);
            Kit.LabelObject("BadgeLabel", badge.gameObject, GameTexts.badgeText, 18, Kit.white, 0.5f, 0.5f, 55f, 36f, 60f,
                            30f);
            Kit.LabelObject("ShopLabel", badge.gameObject, "Shop", 30, Kit.ink, 0.5f, 0.5f, 0f, -8f, 140f, 60f);
            MenuController badgeMenu = badge.gameObject.AddComponent<MenuController>();
            badgeMenu.buttonSound = buttonSound;
            Kit.OnClick(badge, badgeMenu, "PlayClick");

            Button restart = Kit.ButtonObject("RestartButton", title, "Again", 0.5f, 0.5f, 420f, 20f, 180f, 84f);
            TutorialRestartButton restartButton = restart.gameObject.AddComponent<TutorialRestartButton>();
            restartButton.manager = manager;
            Kit.OnClick(restart, restartButton, "Click");

            GameObject continueNote = Kit.Ui("Continue", title, 0.5f, 0.5f, 0f, 80f, 400f, 40f);
            Kit.Label(continueNote, "Continue where you left off", 26, Kit.white);
            Kit.Inactive(continueNote);
            manager.continueObject = continueNote;

            MenuDecorations decorations = title.AddComponent<MenuDecorations>();
            GameObject swingA = Kit.Ui("SwingA", title, 0.5f, 0.5f, -380f, 200f, 60f, 60f);
            Kit.Picture(swingA, "breather", new Color(1f, 0.5f, 0.3f, 1f));
            Kit.Sparkle(swingA, new Color(1f, 0.6f, 0.3f, 0.9f), true);
            GameObject swingB = Kit.Ui("SwingB", title, 0.5f, 0.5f, 380f, 200f, 60f, 60f);
            Kit.Picture(swingB, "breather", new Color(0.4f, 0.7f, 1f, 1f));
            Kit.Sparkle(swingB, new Color(0.5f, 0.8f, 1f, 0.9f), true);
            GameObject breather = Kit.Ui("Breather", title, 0.5f, 0.5f, 0f, 260f, 70f, 70f);
            Kit.Picture(breather, "breather", Kit.white);
            Text blink = Kit.LabelObject("Blink", title, "Swipe to steer", 28, Kit.white, 0.5f, 0.5f, 0f, -200f, 500f,
                                         40f);
            decorations.swingA = swingA;
            decorations.swingB = swingB;
            decorations.breather = breather;
            decorations.blinkGraphic = blink;
            return title;
        }

        static void MenuButton(GameObject panel, string name, string label, float x, float y, float width, float height,
                               string method, AudioSource buttonSound)
        {
            Button button = Kit.ButtonObject(name, panel, label, 0.5f, 0.5f, x, y, width, height);
            MenuController menu = button.gameObject.AddComponent<MenuController>();
            menu.buttonSound = buttonSound;
            Kit.OnClick(button, menu, method);
        }
    }
}

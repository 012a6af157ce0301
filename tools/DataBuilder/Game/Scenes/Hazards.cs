using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // The levels' own pieces, each made where its component finds what it
    // needs: children by index, spawn points under a container, sounds on
    // the object or on children, animators on the objects they animate.
    internal static class Hazards
    {
        static GameObject Points(string name, float[,] places)
        {
            GameObject container = Kit.Obj(name, null);
            for (int i = 0; i < places.GetLength(0); ++i)
                Kit.Obj("Point" + i, container, places[i, 0], places[i, 1]);
            return container;
        }

        static GameObject Trigger(string name, GameObject parent, string sprite, float x, float y, float size,
                                  int order)
        {
            GameObject piece = Kit.Piece(name, parent, sprite, x, y, order);
            Kit.Box(piece, size, size, true);
            return piece;
        }

        // ---- Level 2 ----

        // The pair spawner of the level (on the game-flow object, so that the
        // round's reset leaves it alone): two pairs of sprites of which it
        // shows one member at a time.
        internal static void Pairs(PlayScene scene)
        {
            PairItemSpawner spawner = scene.flowObject.AddComponent<PairItemSpawner>();
            spawner.itemPool = scene.home;
            spawner.activeHolder = scene.home;
            SpriteRenderer[] members = new SpriteRenderer[4];
            float[,] places = { { -3.0f, 2.6f }, { -1.2f, 2.6f }, { 1.2f, 2.6f }, { 3.0f, 2.6f } };
            for (int i = 0; i < 4; ++i)
            {
                GameObject member = Trigger("Pair" + i, null, "pair-" + i, places[i, 0], places[i, 1], 0.6f, Kit.orderItem);
                members[i] = member.GetComponent<SpriteRenderer>();
                members[i].enabled = false;
            }
            spawner.pairOneFirst = members[0];
            spawner.pairOneSecond = members[1];
            spawner.pairTwoFirst = members[2];
            spawner.pairTwoSecond = members[3];
        }

        // A fruit that is eaten, fades back in at a spawn point after a while.
        internal static void Fruit(PlayScene scene)
        {
            GameObject points = Points("FruitPoints", new float[,] { { -4.6f, -2.2f }, { 0f, 1.9f }, { 4.6f, -2.2f } });
            GameObject fruit = Trigger("Fruit", null, "fruit", 0f, -0.2f, 0.6f, Kit.orderItem);
            Kit.Piece("Shine", fruit, "dot", 0.1f, 0.15f, Kit.orderItem + 1);
            GameObject effect = Kit.Piece("FruitEffect", null, "burst", 0f, -0.2f, Kit.orderEffect);
            RespawningFruit component = fruit.AddComponent<RespawningFruit>();
            component.spawnPoints = points.transform;
            component.pointReturn = points.transform;
            component.eatEffect = Kit.Animate(effect, "eat");
            component.itemAnimator = Kit.Animate(fruit, "fruit");
            component.eatSound = Kit.SoundObject("FruitSound", fruit, "fruit");
            component.gameFlow = scene.flow;
        }

        // The level's splash at the first start of a run: two splashes and a
        // spinner, faded to black and back after three seconds.
        internal static void Intro(PlayScene scene)
        {
            GameObject intro = Kit.Fill("Intro", scene.canvas);
            Image back = Kit.Picture(intro, "white", new Color(0.1f, 0.14f, 0.26f, 1f));
            back.raycastTarget = false;
            GameObject splashA = Kit.Ui("SplashA", intro, 0.5f, 0.5f, 0f, 60f, 600f, 100f);
            Kit.Label(splashA, "Level 2", 80, Kit.white);
            GameObject splashB = Kit.Ui("SplashB", intro, 0.5f, 0.5f, 0f, -60f, 600f, 60f);
            Kit.Label(splashB, "Pairs and fruit", 36, Kit.white);
            GameObject spinner = Kit.Ui("Spinner", intro, 0.5f, 0.5f, 0f, -180f, 60f, 60f);
            Kit.Picture(spinner, "spinner", Kit.white).raycastTarget = false;
            Image fade = Kit.Picture(Kit.Fill("Fade", intro), "white", new Color(0f, 0f, 0f, 0f));
            fade.raycastTarget = false;
            IntroOverlay overlay = intro.AddComponent<IntroOverlay>();
            overlay.spinner = spinner;
            overlay.splashA = splashA;
            overlay.splashB = splashB;
            overlay.fadeGraphic = fade;
        }

        // ---- Level 3 ----

        // A bomb of a random colour bobbing above its holder; the player of its
        // colour defuses it, the other one is hit; its fuse blasts the base.
        internal static void Bomb(PlayScene scene, string suffix, float x)
        {
            GameObject holder = Kit.Obj("BombHolder" + suffix, null, x, 1.6f);
            GameObject points = Points("BombPoints" + suffix, new float[,] { { x, 1.6f }, { x, -0.6f }, { -x * 0.4f, 2.4f } });
            GameObject bomb = Trigger("Bomb", holder, "bomb-red", 0f, 0f, 0.7f, Kit.orderItem);
            // The bomb's first child is its shell, shown while it is there.
            Kit.Piece("Shell", bomb, "dot", 0f, 0f, Kit.orderItem + 1);
            GameObject presence = Kit.Piece("Presence", holder, "dot", 0f, 0f, Kit.orderItem - 1);
            Kit.Scale(presence, 4f, 4f);
            GameObject fuse = Kit.Obj("FuseBar", holder, 0f, 0.55f);
            GameObject fuseSprite = Kit.Piece("Bar", fuse, "fuse-bar", 0f, 0f, Kit.orderEffect);
            Kit.Scale(fuseSprite, 0.7f, 0.03f);
            Kit.Inactive(fuse);
            GameObject sparks = Kit.Obj("Sparks", holder, 0.2f, 0.45f);
            ParticleSystem sparkSystem = Kit.Sparkle(sparks, new Color(1f, 0.7f, 0.2f, 1f), true);
            GameObject mark = Kit.Obj("Mark", holder, 0f, -0.6f);
            SpriteRenderer markRenderer = Kit.Draw(mark, null, Kit.orderItem);
            GameObject blast = Kit.Piece("Blast", null, "burst", x, -3.5f, Kit.orderEffect);
            blast.GetComponent<SpriteRenderer>().color = new Color(1f, 1f, 1f, 0.8f);
            GameObject baseObject = Kit.Piece("Base" + suffix, null, "base", x, -3.4f, Kit.orderField);
            TimedBomb component = bomb.AddComponent<TimedBomb>();
            component.sprite = bomb.GetComponent<SpriteRenderer>();
            component.spawnPoints = points.transform;
            component.pointReturn = points.transform;
            component.yellowSprite = Kit.SpriteNamed("bomb-yellow");
            component.redSprite = Kit.SpriteNamed("bomb-red");
            component.presenceObject = presence;
            component.fuseBar = fuse;
            component.sparks = sparkSystem;
            component.markRenderer = markRenderer;
            component.baseSprite = baseObject.GetComponent<SpriteRenderer>();
            component.blastObject = blast;
            component.blastAnimator = Kit.Animate(blast, "blast");
            component.defuseAnimator = Kit.Animate(presence, "defuse");
            component.popSound = Kit.SoundObject("PopSound", holder, "pop");
            component.defuseSound = Kit.SoundObject("DefuseSound", holder, "defuse");
            component.fuseSound = Kit.SoundObject("FuseSound", holder, "fuse");
            component.blastSound = Kit.SoundObject("BlastSound", holder, "blast");
            component.gameFlow = scene.flow;
        }

        // A bonus that pops up at spawn points and is worth two.
        internal static void Bonus(PlayScene scene)
        {
            GameObject points = Points("BonusPoints", new float[,] { { -1.5f, -2.4f }, { 1.5f, -2.4f }, { 0f, 2.4f } });
            GameObject bonus = Trigger("Bonus", null, "item-star", 0f, -2.4f, 0.6f, Kit.orderItem);
            Kit.Scale(bonus, 0.7f, 0.7f);
            PopBonus component = bonus.AddComponent<PopBonus>();
            component.spawnPoints = points.transform;
            component.gameFlow = scene.flow;
        }

        // A charm that makes its taker a wildcard for ten seconds; its mark
        // rides on the taker's body.
        internal static void Charm(PlayScene scene)
        {
            GameObject charm = Trigger("Charm", null, "item-star", -4.6f, 2.4f, 0.6f, Kit.orderItem);
            charm.GetComponent<SpriteRenderer>().color = new Color(0.7f, 0.5f, 1f, 1f);
            Kit.Sound(charm, "pickup");
            Kit.Piece("Idle", charm, "dot", 0f, 0f, Kit.orderItem + 1);
            GameObject mark = Kit.Piece("CharmMark", charm, "item-star", 0f, 0f, Kit.orderCharacter + 3);
            Kit.Scale(mark, 0.5f, 0.5f);
            Kit.Inactive(mark);
            GameObject warning = Kit.Piece("CharmWarning", null, "dot", -4.6f, 2.4f, Kit.orderEffect);
            WildcardCharm component = charm.AddComponent<WildcardCharm>();
            component.warningAnimator = Kit.Animate(warning, "warning");
            component.gameFlow = scene.flow;
        }

        // A cloud drifting across the level.
        internal static void Drift()
        {
            GameObject cloud = Kit.Piece("Cloud", null, "shadow", -7f, 3.3f, Kit.orderField + 1);
            Kit.Scale(cloud, 3f, 2f);
            cloud.AddComponent<DriftMover>().drift = new Vector2(0.01f, 0f);
        }

        // ---- Level 4 ----

        // The wall shooter: targets named by the shooter's places (the first
        // count of them), each in a group whose first child is its face; three
        // hits of a player launch a shot at it from the target's place; two
        // absorbers fade shots out.
        internal static WallShooter Shooter(PlayScene scene, int count)
        {
            GameObject shooterObject = Kit.Obj("Shooter", null);
            WallShooter shooter = shooterObject.AddComponent<WallShooter>();
            shooter.shotPrefab = Prefabs.Shot;
            shooter.burstPrefab = Prefabs.Burst;
            shooter.poolSize = 2;
            for (int i = 0; i < count; ++i)
            {
                // The first four stand close in the first character's starting
                // column, so that its first run up hits them within a second
                // (hits decay by a third a second) and the shooter fires; the
                // others on an arc on the right.
                float x, y;
                if (i < 4)
                {
                    x = -Prefabs.startX;
                    y = -1.2f + 0.7f * i;
                }
                else
                {
                    float angle = Mathf.PI * (-0.4f + 0.8f * (i - 4) / Mathf.Max(1, count - 5));
                    x = 4.4f * Mathf.Cos(angle);
                    y = 2.8f * Mathf.Sin(angle);
                }
                GameObject group = Kit.Obj("TargetGroup" + i, null, x, y);
                // One passive target: its face plays its animator instead.
                bool passive = i == count - 1;
                GameObject face = Kit.Piece(passive ? GameTexts.passiveTargetName : "Face", group, "target", 0f, 0f,
                                            Kit.orderField + 1);
                face.GetComponent<SpriteRenderer>().color = new Color(1f, 1f, 1f, passive ? 1f : 0.6f);
                if (passive)
                    Kit.Animate(face, "target");
                GameObject trigger = Kit.Obj(GameTexts.shotPlaceNames[i], group);
                Kit.Box(trigger, 0.7f, 0.7f, true);
                if (i % 4 == 2 && i > 4)
                {
                    TouchFlash flash = trigger.AddComponent<TouchFlash>();
                    flash.shooter = shooter;
                }
                else
                {
                    HitTarget target = trigger.AddComponent<HitTarget>();
                    target.shooter = shooter;
                    target.gameFlow = scene.flow;
                }
            }
            for (int i = 0; i < 2; ++i)
            {
                GameObject absorber = Kit.Piece(GameTexts.absorberMarker + i, null, "absorber", i == 0 ? -2.2f : 2.2f,
                                                0.9f, Kit.orderField);
                Kit.Scale(absorber, 0.5f, 0.5f);
                Kit.Box(absorber, 1f, 1f, true);
            }
            return shooter;
        }

        internal static void Spinner()
        {
            GameObject spinner = Kit.Piece("CounterSpinner", null, "spinner", 0f, 0f, Kit.orderField);
            spinner.AddComponent<CounterSpinner>();
        }

        // ---- Level 5 ----

        // The touch meter: each touch fills it, it drains over three seconds;
        // full, it ends the round. Its group's first child is its face.
        internal static void Meter(PlayScene scene)
        {
            GameObject group = Kit.Obj("MeterGroup", null, 0f, -2.6f);
            Kit.Piece("Face", group, "target", 0f, 0f, Kit.orderField + 1);
            GameObject trigger = Kit.Obj("Meter", group);
            Kit.Box(trigger, 0.8f, 0.8f, true);
            TouchMeterHazard meter = trigger.AddComponent<TouchMeterHazard>();
            meter.targetA = Kit.Piece("MeterTargetA", null, "target", -5.2f, -2.6f, Kit.orderField);
            meter.targetB = Kit.Piece("MeterTargetB", null, "target", 5.2f, -2.6f, Kit.orderField);
            meter.meterText = Kit.LabelObject("MeterText", scene.canvas, "0", 30, Kit.white, 0.5f, 0f, 0f, 60f, 160f, 50f);
            meter.endPanel = scene.flow.endPanel;
        }

        // Two sprites turning red and yellow in turns, with warnings.
        internal static void Switcher()
        {
            GameObject switcher = Kit.Obj("Switcher", null, 0f, 3.2f);
            ColourSwitcher component = switcher.AddComponent<ColourSwitcher>();
            component.mainSprite = Kit.Draw(Kit.Obj("Main", switcher, -0.5f, 0f), "item-red", Kit.orderField + 1);
            component.secondSprite = Kit.Draw(Kit.Obj("Second", switcher, 0.5f, 0f), "item-red", Kit.orderField + 1);
            component.yellowWarning = Kit.Piece("YellowWarning", switcher, "hint-arrow", -1.3f, 0f, Kit.orderEffect);
            component.redWarning = Kit.Piece("RedWarning", switcher, "hint-arrow", 1.3f, 0f, Kit.orderEffect);
            Kit.Inactive(component.yellowWarning);
            Kit.Inactive(component.redWarning);
            component.yellowWarningAnimator = Kit.Animate(component.yellowWarning, "warning");
            component.redWarningAnimator = Kit.Animate(component.redWarning, "warning");
            component.toYellowObject = Kit.Piece("ToYellow", switcher, "item-yellow", 0f, 0.6f, Kit.orderEffect);
            component.toRedObject = Kit.Piece("ToRed", switcher, "item-red", 0f, 0.6f, Kit.orderEffect);
            Kit.Inactive(component.toYellowObject);
            Kit.Inactive(component.toRedObject);
            component.warningSound = Kit.SoundObject("WarningSound", switcher, "warning");
            component.switchSound = Kit.SoundObject("SwitchSound", switcher, "switch");
        }

        // A tinter swept over the items' places by a wheel: it takes the
        // colour of a shown item it passes and switches variants.
        internal static void Tinter()
        {
            GameObject wheel = Kit.Obj("TinterWheel", null, 0f, 0.9f);
            wheel.AddComponent<CounterSpinner>();
            GameObject tinter = Kit.Piece("Tinter", wheel, "dot", 1.5f, 0f, Kit.orderEffect);
            Kit.Scale(tinter, 2f, 2f);
            GameBuild.AddBody(tinter, true);
            Kit.Box(tinter, 0.4f, 0.4f, true);
            TagTinter component = tinter.AddComponent<TagTinter>();
            component.tintSprite = tinter.GetComponent<SpriteRenderer>();
            component.animator = Kit.Animate(tinter, "tinter");
        }

        // Three wobblers, each showing one of three sprites on a turned part.
        internal static void Wobblers()
        {
            for (int i = 0; i < 3; ++i)
            {
                GameObject wobbler = Kit.Obj("Wobbler" + i, null, -3f + 3f * i, -1.8f);
                GameObject part = Kit.Obj("TurnPart", wobbler);
                Wobbler component = wobbler.AddComponent<Wobbler>();
                Kit.Animate(wobbler, "wobble");
                component.spriteRenderer = Kit.Draw(part, "wobbler-0", Kit.orderField + 1);
                component.variantA = Kit.SpriteNamed("wobbler-0");
                component.variantB = Kit.SpriteNamed("wobbler-1");
                component.variantC = Kit.SpriteNamed("wobbler-2");
            }
        }

        // A spinning flash lit by the flash trigger a wheel carries past it.
        internal static void Flasher()
        {
            GameObject spinner = Kit.Piece("SpinFlash", null, "spinner", -4.6f, 0.9f, Kit.orderField + 1);
            GameBuild.AddBody(spinner, true);
            Kit.Box(spinner, 0.6f, 0.6f, true);
            SpinFlash component = spinner.AddComponent<SpinFlash>();
            component.sprite = Kit.Draw(Kit.Obj("Flash", spinner), "dot", Kit.orderEffect, Kit.clear);
            GameObject wheel = Kit.Obj("FlashWheel", null, -4.6f, 0.9f);
            wheel.AddComponent<SlowSpinner>();
            Trigger(GameTexts.flashTriggerName, wheel, "dot", 0.8f, 0f, 0.3f, Kit.orderEffect);
        }

        // ---- Level 6 ----

        // A faller outside the field's right wall: it falls, touches the pool
        // markers named by their pool ids and jumps back up; the walls it may
        // meet carry the ignore tag.
        internal static void Faller()
        {
            GameObject poolObject = Kit.Obj("Pool", null, 7.6f, -6f);
            ItemPool pool = poolObject.AddComponent<ItemPool>();
            pool.prefab = Prefabs.PoolCopy;
            pool.poolSize = 3;
            for (int id = 0; id < 3; ++id)
            {
                GameObject marker = Trigger(id.ToString(), null, "target", 7.6f, -1f - 1.2f * id, 0.5f, Kit.orderField);
                Kit.Scale(marker, 0.6f, 0.6f);
            }
            GameObject faller = Kit.Piece("Faller", null, "faller", 7.6f, 6f, Kit.orderItem);
            GameBuild.AddBody(faller, true);
            Kit.Box(faller, 0.6f, 0.6f, true);
            faller.AddComponent<RandomFaller>().pool = pool;
            GameObject floor = Kit.Obj("FallerFloor", null, 7.6f, -5.2f);
            floor.tag = GameTexts.fallerIgnoreTag;
            Kit.Box(floor, 1f, 0.4f, true);
        }

        // Two risers that rise together when the sound replays.
        internal static void Bobber()
        {
            GameObject bobber = Kit.Obj("Bobber", null, -5.2f, -3.4f);
            BobbingSound component = bobber.AddComponent<BobbingSound>();
            component.riserA = Kit.Piece("RiserA", bobber, "dot", 0f, 0f, Kit.orderEffect);
            component.riserB = Kit.Piece("RiserB", bobber, "dot", 0.4f, 0f, Kit.orderEffect);
            component.riseSound = Kit.SoundObject("RiseSound", bobber, "rise");
        }

        // The tween showcase: a travel with every callback and argument.
        internal static void Showcase()
        {
            GameObject showcase = Kit.Piece("Showcase", null, "breather", -5f, -3f, Kit.orderField + 1);
            Kit.Scale(showcase, 0.5f, 0.5f);
            showcase.AddComponent<TweenShowcase>();
        }

        // A runner following a closed path of waypoints round the field.
        internal static void PathRunner()
        {
            GameObject runner = Kit.Piece("PathRunner", null, "faller", -4f, 3f, Kit.orderField + 1);
            Kit.Scale(runner, 0.6f, 0.6f);
            runner.AddComponent<PathTweenStarter>().waypoints = new[] {
                new Vector3(-4f, 3f, 0f), new Vector3(4f, 3f, 0f), new Vector3(4f, -3f, 0f), new Vector3(-4f, -3f, 0f),
                new Vector3(-4f, 3f, 0f) };
        }

        internal static void SlowWheel()
        {
            GameObject wheel = Kit.Piece("SlowWheel", null, "spinner", 0f, 0f, Kit.orderField);
            wheel.AddComponent<SlowSpinner>();
        }

        // ---- Level 7 ----

        // The presentation components: an animator on unscaled time hiding
        // two objects, one kept on unscaled time every frame, a sorting order
        // set on a nested canvas, a speed control of two animators, and the
        // two decorations shown by the shop's level decorations.
        internal static void Presentation(PlayScene scene)
        {
            GameObject banner = Kit.Ui("Banner", scene.canvas, 0.5f, 1f, 0f, -120f, 300f, 40f);
            Kit.Label(banner, "Final level", 30, Kit.white);
            Kit.Animate(banner, "spin");
            UnscaledAnimator unscaled = banner.AddComponent<UnscaledAnimator>();
            unscaled.hideA = Kit.Piece("HiddenA", null, "dot", -6.8f, 4f, Kit.orderField);
            unscaled.hideB = Kit.Piece("HiddenB", null, "dot", 6.8f, 4f, Kit.orderField);

            GameObject layered = Kit.Ui("Layered", scene.canvas, 0.5f, 0.5f, 0f, 200f, 200f, 40f);
            Kit.Label(layered, "", 20, Kit.white);
            layered.AddComponent<SortingOrderSetter>().layer = 3;

            GameObject spinnerA = Kit.Piece("SpinA", null, "spinner", -5.6f, 0.9f, Kit.orderField);
            Animator a = Kit.Animate(spinnerA, "spin");
            GameObject spinnerB = Kit.Piece("SpinB", null, "spinner", 5.6f, 0.9f, Kit.orderField);
            Kit.Animate(spinnerB, "spin");
            spinnerB.AddComponent<UnscaledAnimatorSetter>();
            AnimatorSpeedControl control = spinnerB.AddComponent<AnimatorSpeedControl>();
            control.animatorA = a;
            control.sound = Kit.SoundObject("SpeedSound", spinnerB, "switch");

        }

        // The decorations the shop's level decorations show (owned8 and
        // owned9). With both set the game flow shows the second by owned9
        // only, so the level of the rotation before the last has the first
        // alone.
        internal static void Decoration(PlayScene scene, bool first, bool second)
        {
            if (first)
            {
                GameObject showA = Kit.Piece("GardenDecoration", null, "fruit", -5.6f, -2.6f, Kit.orderField);
                Kit.Inactive(showA);
                scene.flow.ownedShowA = showA;
            }
            if (second)
            {
                GameObject showB = Kit.Piece("NightDecoration", null, "breather", 5.6f, -2.6f, Kit.orderField);
                Kit.Inactive(showB);
                scene.flow.ownedShowB = showB;
            }
        }
    }
}

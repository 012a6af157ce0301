using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The tag tinter, the touch flash and the touch meter.
    public class TouchHazardTests
    {
        const float kFrame = 0.05f;

        static Collider2D Item(string name, string tag, bool shown)
        {
            Collider2D item = PlayScene.Toucher(name);
            item.gameObject.tag = tag;
            item.gameObject.AddComponent<SpriteRenderer>().enabled = shown;
            return item;
        }

        // An object under a parent whose first child carries the sprite (or
        // the animator of a passive face).
        static T OnStand<T>(string name, out SpriteRenderer face) where T : Component
        {
            var stand = new GameObject(name + " stand");
            var faceObject = new GameObject(name + " face");
            faceObject.transform.parent = stand.transform;
            face = faceObject.AddComponent<SpriteRenderer>();
            var owner = new GameObject(name);
            owner.transform.parent = stand.transform;
            return owner.AddComponent<T>();
        }

        static WallShooter Shooter()
        {
            return new GameObject("shooter").AddComponent<WallShooter>();
        }

        [Test]
        public void ATinterTakesTheColourOfTheItemsKind()
        {
            PlayScene.Make(2, false).Started();
            GameHost.SeedRandom(7);
            var tinter = new GameObject("tinter").AddComponent<TagTinter>();
            tinter.tintSprite = tinter.gameObject.AddComponent<SpriteRenderer>();
            tinter.animator = tinter.gameObject.AddComponent<Animator>();
            GameHost.Step(1, kFrame);
            Color red = new Color(1f, 0f, 0f, 1f), yellow = new Color(1f, 1f, 0f, 1f), white = Color.white;
            var cases = new[] {
                new { name = GameTexts.tintTriggerName, tag = GameTexts.redTag, shown = true, colour = red },
                new { name = GameTexts.tintTriggerName, tag = GameTexts.yellowTag, shown = true, colour = yellow },
                new { name = GameTexts.tintTriggerName, tag = GameTexts.redTag, shown = false, colour = white },
                new { name = "Other", tag = GameTexts.redTag, shown = true, colour = white },
            };
            foreach (var c in cases)
            {
                tinter.tintSprite.color = white;
                PlayScene.Enter(tinter, Item(c.name, c.tag, c.shown));
                Assert.AreEqual(c.colour, tinter.tintSprite.color, c.name + " " + c.tag + (c.shown ? "" : " hidden"));
            }
            // The wildcard: one of the two.
            bool sawRed = false, sawYellow = false;
            for (int i = 0; i < 20; ++i)
            {
                PlayScene.Enter(tinter, Item(GameTexts.tintTriggerName, GameTexts.wildcardTag, true));
                Color tint = tinter.tintSprite.color;
                sawRed |= tint.Equals(red);
                sawYellow |= tint.Equals(yellow);
                Assert.IsTrue(tint.Equals(red) || tint.Equals(yellow), "red or yellow: " + tint);
            }
            Assert.IsTrue(sawRed && sawYellow, "both kinds drawn");
            // A disabled tint sprite takes nothing.
            tinter.tintSprite.color = white;
            tinter.tintSprite.enabled = false;
            PlayScene.Enter(tinter, Item(GameTexts.tintTriggerName, GameTexts.redTag, true));
            Assert.AreEqual(white, tinter.tintSprite.color);
        }

        [Test]
        public void TheTinterSwitchesVariantsEveryTwoSeconds()
        {
            PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            GameHost.SeedRandom(11);
            var tinter = new GameObject("tinter").AddComponent<TagTinter>();
            tinter.tintSprite = tinter.gameObject.AddComponent<SpriteRenderer>();
            tinter.animator = tinter.gameObject.AddComponent<Animator>();
            GameHost.Step(1, kFrame);
            tinter.tintSprite.color = new Color(1f, 0f, 0f, 1f);
            GameHost.Step(38, kFrame);
            Assert.AreEqual(0, tinter.variantIndex, "1.9 s");
            // Paused: the timer stands.
            Time.timeScale = 0f;
            GameHost.Step(40, kFrame);
            Assert.AreEqual(0, tinter.variantIndex, "paused");
            Time.timeScale = 1f;
            GameHost.TakeCalls();
            GameHost.Step(3, kFrame);
            Assert.IsTrue(tinter.variantIndex == 1 || tinter.variantIndex == 2, "the first switch: 1 or 2");
            Assert.AreEqual(Color.white, tinter.tintSprite.color, "white again");
            Assert.AreEqual("Animator.SetInteger tinter Variant " + tinter.variantIndex + "\n", GameHost.TakeCalls());
            var seen = new bool[3];
            int previous = tinter.variantIndex;
            for (int i = 0; i < 30; ++i)
            {
                // Two seconds of frames, within one either way.
                GameHost.TakeCalls();
                int frames = 0;
                while (!GameHost.TakeCalls().Contains("SetInteger") && frames < 45)
                {
                    GameHost.Step(1, kFrame);
                    ++frames;
                }
                Assert.IsTrue(frames >= 39 && frames <= 41, "switch " + i + " after " + frames + " frames");
                Assert.AreNotEqual(previous, tinter.variantIndex, "switch " + i + " repeats");
                previous = tinter.variantIndex;
                seen[previous] = true;
            }
            Assert.IsTrue(seen[0] && seen[1] && seen[2], "every variant comes");
            // A disabled animator holds the switch until it is enabled.
            tinter.animator.enabled = false;
            GameHost.Step(80, kFrame);
            Assert.AreEqual(previous, tinter.variantIndex, "held");
            tinter.animator.enabled = true;
            GameHost.Step(1, kFrame);
            Assert.AreNotEqual(previous, tinter.variantIndex, "switched once enabled");
        }

        [Test]
        public void ATouchFlashesAndReportsToTheShooter()
        {
            PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            SpriteRenderer face;
            var flash = OnStand<TouchFlash>("HalfHazard", out face);
            flash.shooter = Shooter();
            GameHost.Step(1, kFrame);
            Collider2D player = PlayScene.Toucher("PlayerRight");
            PlayScene.Enter(flash, player);
            GameHost.Step(4, kFrame);
            Near.Equal(1f - 2f * 5f * kFrame, face.color.a, 1e-4f, "fading 2 a second");
            PlayScene.Enter(flash, player);
            Near.Equal(1f - 2f * kFrame, face.color.a, 1e-5f, "restarted at full white");
            // Reported with itself as the target (a half-value name).
            Near.Equal(1f - 4f * kFrame / 3f, flash.shooter.hitsSecond, 1e-4f, "two halves, decaying");
            flash.hitTarget = new GameObject("Target");
            PlayScene.Enter(flash, player);
            Near.Equal(2f - 4f * kFrame / 3f, flash.shooter.hitsSecond, 1e-4f, "a whole hit for the target");
            // Time stands still: so does the flash.
            Time.timeScale = 0f;
            float alpha = face.color.a;
            GameHost.Step(5, kFrame);
            Assert.AreEqual(alpha, face.color.a, "paused");
            // No shooter, a non-character: nothing breaks, nothing reported.
            Time.timeScale = 1f;
            flash.shooter = null;
            LoggedErrors.None(() => PlayScene.Enter(flash, player), "without a shooter");
            LoggedErrors.None(() => PlayScene.Enter(flash, PlayScene.Toucher("Wall")), "a wall");
        }

        [Test]
        public void TheMeterEndsTheRoundAfterThreeQuickTouches()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            SpriteRenderer face;
            var meter = OnStand<TouchMeterHazard>("meter", out face);
            meter.meterText = PlayScene.UIChild<Text>(scene.flow.scoreText.transform.parent.gameObject, "meter text");
            meter.endPanel = new GameObject("meter end");
            meter.endPanel.SetActive(false);
            GameHost.Step(1, kFrame);
            Assert.AreEqual("0", meter.meterText.text);
            Collider2D player = PlayScene.Toucher("PlayerLeft");
            PlayScene.Enter(meter, player);
            GameHost.Step(6, kFrame);
            PlayScene.Enter(meter, player);
            Near.Equal(1.9f, meter.meter, 1e-4f, "0.3 s apart");
            PlayScene.Enter(meter, player);
            Near.Equal(2.9f, meter.meter, 1e-4f, "a third at once");
            GameHost.Step(1, kFrame);
            Assert.AreEqual("2.9", meter.meterText.text);
            GameHost.Step(30, kFrame);
            Assert.IsFalse(meter.endPanel.activeSelf, "no end below 3");
            PlayScene.Enter(meter, player);
            GameHost.Step(1, kFrame);
            Assert.AreEqual("3", meter.meterText.text, "full");
            GameHost.Step(19, kFrame);
            Assert.IsFalse(meter.endPanel.activeSelf, "0.95 s");
            GameHost.Step(2, kFrame);
            Assert.IsTrue(meter.endPanel.activeSelf, "the round ends 1.0 s later");
            Assert.AreEqual(0f, Time.timeScale);
            Assert.IsTrue(meter == null, "the hazard gone");
        }

        [Test]
        public void AFullMeterSchedulesItsEndOnce()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            SpriteRenderer face;
            var meter = OnStand<TouchMeterHazard>("meter", out face);
            meter.meterText = PlayScene.UIChild<Text>(scene.flow.scoreText.transform.parent.gameObject, "meter text");
            meter.endPanel = new GameObject("meter end");
            meter.endPanel.SetActive(false);
            GameHost.Step(1, kFrame);
            Collider2D player = PlayScene.Toucher("PlayerLeft");
            for (int i = 0; i < 3; ++i)
                PlayScene.Enter(meter, player);
            GameHost.Step(1, kFrame);
            Assert.AreEqual("3", meter.meterText.text, "the next frame");
            int pending = GameHost.PendingCalls();
            // Paused by another round end in that second: the end waits, once.
            Time.timeScale = 0f;
            GameHost.Step(30, kFrame);
            Assert.AreEqual(pending, GameHost.PendingCalls(), "one pending end, not one a frame");
            Assert.IsTrue(meter.IsInvoking(GameTexts.endRoundMethod));
            Time.timeScale = 1f;
            GameHost.Step(21, kFrame);
            Assert.IsTrue(meter.endPanel.activeSelf, "ended");

            // A non-character changes nothing and reports nothing; with no
            // targets the hazard itself is reported.
            var quiet = OnStand<TouchMeterHazard>("HalfMeter", out face);
            quiet.meterText = meter.meterText;
            quiet.endPanel = meter.endPanel;
            quiet.shooter = Shooter();
            Time.timeScale = 1f;
            GameHost.Step(1, kFrame);
            PlayScene.Enter(quiet, PlayScene.Toucher("Wall"));
            Assert.AreEqual(0f, quiet.meter, "a wall");
            Assert.AreEqual(0f, quiet.shooter.hitsFirst);
            PlayScene.Enter(quiet, player);
            Assert.AreEqual(0.5f, quiet.shooter.hitsFirst, "reported against the half-value hazard");
        }

        [Test]
        public void TheMeterReportsOneOfItsTwoTargets()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Text text = PlayScene.UIChild<Text>(scene.flow.scoreText.transform.parent.gameObject, "meter text");
            var cases = new[] {
                new { a = true, b = true, chosen = true },
                new { a = true, b = false, chosen = false },
                new { a = false, b = true, chosen = false },
            };
            foreach (var c in cases)
            {
                SpriteRenderer face;
                var meter = OnStand<TouchMeterHazard>("meter", out face);
                meter.meterText = text;
                meter.targetA = c.a ? new GameObject("targetA") : null;
                meter.targetB = c.b ? new GameObject("targetB") : null;
                GameHost.Step(1, kFrame);
                string note = (c.a ? "A" : "") + (c.b ? "B" : "");
                Assert.AreEqual(c.chosen, meter.hitTarget != null, note);
                if (c.chosen)
                    Assert.IsTrue(meter.hitTarget == meter.targetA || meter.hitTarget == meter.targetB, note);
            }
        }
    }
}

using System;
using System.Collections.Generic;
using TavixEngine.UI;
using static TavixEngine.Tests.LayoutTestTree;

namespace TavixEngine.Tests
{
    public class FitterTests
    {
        public FitterTests()
        {
            Canvas.ForceUpdateCanvases();
            LayoutRecord.calls.Clear();
        }

        static int Queued()
        {
            return LayoutRebuilder.requestCount - LayoutRebuilder.pooledCount;
        }

        [Test]
        public void AContentSizeFitterTakesTheSizeItsObjectReports()
        {
            RectTransform rect = Rect("fitted", null, 10f, 10f);
            ProbeLayoutElement answer = rect.gameObject.AddComponent<ProbeLayoutElement>();
            answer.preferred = 120f;
            ContentSizeFitter fitter = rect.gameObject.AddComponent<ContentSizeFitter>();
            fitter.horizontalFit = ContentSizeFitter.FitMode.PreferredSize;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(new Vector2(120f, 10f), rect.rect.size, "the width fitted, the height left alone");

            fitter.horizontalFit = ContentSizeFitter.FitMode.PreferredSize;
            Assert.AreEqual(0, Queued(), "the same fit mode");

            RectTransform minimum = Rect("minimum", null, 10f, 10f);
            minimum.gameObject.AddComponent<LayoutElement>().minWidth = 30f;
            minimum.gameObject.AddComponent<ContentSizeFitter>().horizontalFit = ContentSizeFitter.FitMode.MinSize;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(30f, minimum.rect.width);
        }

        [Test]
        public void AFittedColumnTakesItsChildrensHeightBeforeLayingThemOut()
        {
            RectTransform column = Rect("column", null, 100f, 10f);
            // The group first: the fitter still sizes the column before the
            // group places the children.
            VerticalLayoutGroup group = column.gameObject.AddComponent<VerticalLayoutGroup>();
            group.spacing = 10f;
            group.childAlignment = TextAnchor.LowerLeft;
            column.gameObject.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter.FitMode.PreferredSize;
            Child("a", column, 10f, 40f, 0f, 1);
            RectTransform b = Child("b", column, 10f, 60f, 0f, 1);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(110f, column.rect.height);
            Assert.AreEqual(new Vector4(0f, 50f, 100f, 60f), Placement(b), "no room left over to align in");
        }

        static RectTransform AspectChild(RectTransform parent, AspectRatioFitter.AspectMode mode, float ratio,
                                         out AspectRatioFitter fitter)
        {
            RectTransform rect = Rect("aspect", parent, 100f, 10f);
            fitter = rect.gameObject.AddComponent<AspectRatioFitter>();
            fitter.aspectRatio = ratio;
            fitter.aspectMode = mode;
            return rect;
        }

        [Test]
        public void OneSideFollowsTheOtherAtOnce()
        {
            AspectRatioFitter fitter;
            RectTransform rect = AspectChild(null, AspectRatioFitter.AspectMode.WidthControlsHeight, 2f, out fitter);
            Assert.AreEqual(new Vector2(100f, 50f), rect.rect.size);
            rect.sizeDelta = new Vector2(300f, rect.sizeDelta.y);
            Assert.AreEqual(new Vector2(300f, 150f), rect.rect.size, "in the same notification");

            RectTransform tall = Rect("tall", null, 10f, 80f);
            AspectRatioFitter heightFirst = tall.gameObject.AddComponent<AspectRatioFitter>();
            heightFirst.aspectRatio = 0.5f;
            heightFirst.aspectMode = AspectRatioFitter.AspectMode.HeightControlsWidth;
            Assert.AreEqual(new Vector2(40f, 80f), tall.rect.size);

            RectTransform untouched = Rect("none", null, 33f, 44f);
            AspectRatioFitter none = untouched.gameObject.AddComponent<AspectRatioFitter>();
            none.aspectRatio = 5f;
            Assert.AreEqual(new Vector2(33f, 44f), untouched.sizeDelta, "None leaves the rectangle");
        }

        [Test]
        public void FitAndEnvelopeFollowTheParent()
        {
            var cases = new[]
            {
                new { mode = AspectRatioFitter.AspectMode.FitInParent, parent = new Vector2(400f, 100f), delta = new Vector2(-200f, 0f), size = new Vector2(200f, 100f) },
                new { mode = AspectRatioFitter.AspectMode.FitInParent, parent = new Vector2(100f, 400f), delta = new Vector2(0f, -350f), size = new Vector2(100f, 50f) },
                new { mode = AspectRatioFitter.AspectMode.EnvelopeParent, parent = new Vector2(400f, 100f), delta = new Vector2(0f, 100f), size = new Vector2(400f, 200f) },
                new { mode = AspectRatioFitter.AspectMode.EnvelopeParent, parent = new Vector2(100f, 400f), delta = new Vector2(700f, 0f), size = new Vector2(800f, 400f) },
            };
            foreach (var c in cases)
            {
                RectTransform parent = Rect("parent", null, 50f, 50f);
                AspectRatioFitter fitter;
                RectTransform rect = AspectChild(parent, c.mode, 2f, out fitter);
                // The parent's resize reaches the fitter through its own
                // rectangle's change.
                parent.sizeDelta = c.parent;
                string note = c.mode + " in " + c.parent;
                Assert.AreEqual(c.delta, rect.sizeDelta, note);
                Assert.AreEqual(c.size, rect.rect.size, note);
                Assert.AreEqual(new Vector4(0f, 0f, 1f, 1f),
                                new Vector4(rect.anchorMin.x, rect.anchorMin.y, rect.anchorMax.x, rect.anchorMax.y), note);
                Object.DestroyImmediate(parent.gameObject);
            }
        }

        // A ratio of 0 or one that is not finite would write an infinite or
        // undefined size: the rectangle is left as it is.
        [Test]
        public void AnUnusableRatioLeavesTheRectangleAlone()
        {
            foreach (float ratio in new[] { 0f, float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                foreach (var mode in new[] { AspectRatioFitter.AspectMode.WidthControlsHeight,
                                             AspectRatioFitter.AspectMode.HeightControlsWidth,
                                             AspectRatioFitter.AspectMode.EnvelopeParent })
                {
                    RectTransform parent = Rect("parent", null, 400f, 100f);
                    AspectRatioFitter fitter;
                    RectTransform rect = AspectChild(parent, mode, 1f, out fitter);
                    Vector2 delta = rect.sizeDelta;
                    Vector2 anchor = rect.anchorMax;
                    LoggedEntry error = TestLog.Single(() => fitter.aspectRatio = ratio);
                    Assert.AreEqual(0, error.type, "an error for " + ratio);
                    parent.sizeDelta = new Vector2(300f, 90f);
                    rect.sizeDelta = rect.sizeDelta + Vector2.one;
                    string note = mode + " at " + ratio;
                    Assert.AreEqual(delta + Vector2.one, rect.sizeDelta, note);
                    Assert.AreEqual(anchor, rect.anchorMax, note);
                    Object.DestroyImmediate(parent.gameObject);
                }
            }
        }

        // A size that is not finite (a script's NaN or infinite size, or a
        // parent's) would be written back into the rectangle, which tells
        // the fitter again without end: it leaves the rectangle as it is and
        // logs once, until a finite size comes back.
        [Test]
        public void ANonFiniteSizeIsLeftAloneAndLoggedOnce()
        {
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity })
            {
                foreach (var mode in new[] { AspectRatioFitter.AspectMode.WidthControlsHeight,
                                             AspectRatioFitter.AspectMode.HeightControlsWidth })
                {
                    AspectRatioFitter fitter;
                    RectTransform rect = AspectChild(null, mode, 2f, out fitter);
                    // The script writes the side that controls the other.
                    int controlling = mode == AspectRatioFitter.AspectMode.WidthControlsHeight ? 0 : 1;
                    Vector2 before = rect.sizeDelta;
                    Vector2 written = before;
                    written[controlling] = bad;
                    string note = mode + " at " + bad;
                    Assert.AreEqual(0, TestLog.Single(() => rect.sizeDelta = written).type, note);
                    Assert.AreEqual(before[1 - controlling], rect.sizeDelta[1 - controlling], note);
                    Assert.AreEqual(0, TestLog.During(() => {
                        rect.sizeDelta = written;
                        fitter.aspectRatio = 4f;
                    }).Count, "logged once: " + note);
                    written[controlling] = 80f;
                    rect.sizeDelta = written;
                    Assert.AreEqual(controlling == 0 ? 20f : 320f, rect.sizeDelta[1 - controlling], "followed again: " + note);
                    Object.DestroyImmediate(rect.gameObject);
                }
                foreach (var mode in new[] { AspectRatioFitter.AspectMode.FitInParent,
                                             AspectRatioFitter.AspectMode.EnvelopeParent })
                {
                    RectTransform parent = Rect("parent", null, 400f, 100f);
                    AspectRatioFitter fitter;
                    RectTransform rect = AspectChild(parent, mode, 2f, out fitter);
                    Vector2 delta = rect.sizeDelta;
                    string note = mode + " at " + bad;
                    Assert.AreEqual(0, TestLog.Single(() => parent.sizeDelta = new Vector2(bad, 100f)).type, note);
                    Assert.AreEqual(delta, rect.sizeDelta, note);
                    Assert.AreEqual(Vector2.one, rect.anchorMax, note);
                    parent.sizeDelta = new Vector2(100f, 400f);
                    Vector2 refitted = mode == AspectRatioFitter.AspectMode.FitInParent ? new Vector2(100f, 50f)
                                                                                         : new Vector2(800f, 400f);
                    Assert.AreEqual(refitted, rect.rect.size, "fitted again: " + note);
                    Object.DestroyImmediate(parent.gameObject);
                }
            }
        }
    }
}

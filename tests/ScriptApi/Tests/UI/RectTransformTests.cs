using System;

namespace TavixEngine.Tests
{
    public class RectTransformTests
    {
        static void AssertClose(Vector2 expected, Vector2 actual, string note)
        {
            if (Mathf.Abs(expected.x - actual.x) > 1e-4f || Mathf.Abs(expected.y - actual.y) > 1e-4f)
                Assert.Fail(note + ": expected " + expected + ", got " + actual);
        }

        static RectTransform NewRect(Vector2 anchoredPosition, Vector2 sizeDelta, Vector2 pivot)
        {
            RectTransform rect = UIFakes.NewRect("rect", null);
            rect.anchorMin = new Vector2(0.5f, 0.5f);
            rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.pivot = pivot;
            rect.sizeDelta = sizeDelta;
            rect.anchoredPosition = anchoredPosition;
            return rect;
        }

        [Test]
        public void OffsetSettersMoveOneCornerAndKeepTheOther()
        {
            RectTransform rect = NewRect(Vector2.zero, new Vector2(100f, 40f), new Vector2(0.5f, 0.5f));
            rect.offsetMin = new Vector2(-60f, -20f);
            AssertClose(new Vector2(110f, 40f), rect.sizeDelta, "offsetMin: size");
            AssertClose(new Vector2(-5f, 0f), rect.anchoredPosition, "offsetMin: position");
            AssertClose(new Vector2(-60f, -20f), rect.offsetMin, "offsetMin reads back");

            rect = NewRect(Vector2.zero, new Vector2(100f, 40f), new Vector2(0.5f, 0.5f));
            rect.offsetMax = new Vector2(70f, 20f);
            AssertClose(new Vector2(120f, 40f), rect.sizeDelta, "offsetMax: size");
            AssertClose(new Vector2(10f, 0f), rect.anchoredPosition, "offsetMax: position");
            AssertClose(new Vector2(-50f, -20f), rect.offsetMin, "offsetMax keeps the lower corner");
        }

        [Test]
        public void OffsetSettersReadEachVectorWhereTheFormulaUsesIt()
        {
            RectTransform rect = NewRect(Vector2.zero, new Vector2(100f, 40f), new Vector2(0.5f, 0.5f));
            UIFakes.Reset();
            rect.offsetMin = new Vector2(-60f, -20f);
            rect.offsetMax = new Vector2(70f, 20f);
            string reads = "get AnchoredPosition\nget SizeDelta\nget Pivot\n" +
                           "get SizeDelta\nset SizeDelta\n" +
                           "get AnchoredPosition\nget Pivot\nset AnchoredPosition\n";
            Assert.AreEqual(reads + reads, UIFakes.TakeCalls());
        }

        [Test]
        public void InsetFromAnEdgeAnchorsToItAndPlacesByThePivot()
        {
            // edge, inset, size, pivot -> anchor, size delta, anchored position along the edge's axis
            object[][] cases =
            {
                new object[] { RectTransform.Edge.Bottom, 5f, 40f, new Vector2(0.5f, 0.2f), 1, 0f, 40f, 13f },
                new object[] { RectTransform.Edge.Top, 5f, 40f, new Vector2(0.5f, 0.2f), 1, 1f, 40f, -37f },
                new object[] { RectTransform.Edge.Left, 10f, 100f, new Vector2(0.5f, 0.5f), 0, 0f, 100f, 60f },
                new object[] { RectTransform.Edge.Right, 10f, 100f, new Vector2(0.5f, 0.5f), 0, 1f, 100f, -60f },
            };
            foreach (object[] c in cases)
            {
                RectTransform rect = NewRect(new Vector2(7f, 9f), new Vector2(30f, 30f), (Vector2)c[3]);
                rect.SetInsetAndSizeFromParentEdge((RectTransform.Edge)c[0], (float)c[1], (float)c[2]);
                int axis = (int)c[4];
                string note = "edge " + c[0];
                Assert.AreEqual((float)c[5], rect.anchorMin[axis], note + ": anchor min");
                Assert.AreEqual((float)c[5], rect.anchorMax[axis], note + ": anchor max");
                Assert.AreEqual((float)c[6], rect.sizeDelta[axis], note + ": size");
                Assert.AreEqual((float)c[7], rect.anchoredPosition[axis], note + ": position");
                Assert.AreEqual(axis == 0 ? 9f : 7f, rect.anchoredPosition[1 - axis], note + ": other axis kept");
            }
        }

        [Test]
        public void SizeWithCurrentAnchorsTakesTheParentsSpan()
        {
            RectTransform parent = NewRect(Vector2.zero, new Vector2(400f, 300f), new Vector2(0.5f, 0.5f));
            RectTransform child = UIFakes.NewRect("child", parent);
            child.anchorMin = new Vector2(0.25f, 0f);
            child.anchorMax = new Vector2(0.75f, 0.5f);

            child.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, 180f);
            Assert.AreEqual(30f, child.sizeDelta.y);
            child.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 200f);
            Assert.AreEqual(0f, child.sizeDelta.x);
            Assert.AreEqual(new Vector2(400f, 300f), child.GetParentSize());

            Assert.AreEqual(Vector2.zero, parent.GetParentSize(), "a root");
            GameObject plain = TestObjects.NewGameObject("plain");
            RectTransform underPlain = UIFakes.NewRect("under plain", plain.transform);
            Assert.AreEqual(Vector2.zero, underPlain.GetParentSize(), "under a plain transform");

            Assert.Throws<IndexOutOfRangeException>(delegate { child.SetSizeWithCurrentAnchors((RectTransform.Axis)2, 1f); });
            Assert.Throws<IndexOutOfRangeException>(delegate { RectTransformUtility.FlipLayoutOnAxis(child, -1, false, false); });
        }

        [Test]
        public void CornersOfTheRectangle()
        {
            RectTransform rect = NewRect(Vector2.zero, new Vector2(100f, 40f), new Vector2(0.5f, 0.5f));
            Vector3[] corners = new Vector3[4];
            rect.GetLocalCorners(corners);
            Assert.AreEqual(new Vector3(-50f, -20f, 0f), corners[0]);
            Assert.AreEqual(new Vector3(-50f, 20f, 0f), corners[1]);
            Assert.AreEqual(new Vector3(50f, 20f, 0f), corners[2]);
            Assert.AreEqual(new Vector3(50f, -20f, 0f), corners[3]);

            rect.position = new Vector3(10f, 0f, 5f);
            rect.GetWorldCorners(corners);
            Assert.AreEqual(new Vector3(-40f, -20f, 5f), corners[0]);
            Assert.AreEqual(new Vector3(60f, 20f, 5f), corners[2]);

            Vector3[] short3 = { Vector3.one, Vector3.one, Vector3.one };
            Action[] bad =
            {
                delegate { rect.GetLocalCorners(null); }, delegate { rect.GetLocalCorners(short3); },
                delegate { rect.GetWorldCorners(null); }, delegate { rect.GetWorldCorners(short3); },
            };
            foreach (Action call in bad)
                Assert.AreEqual((int)LogType.Error, TestLog.Single(call).type);
            Assert.AreEqual(Vector3.one, short3[0], "a short array is left alone");
        }

        [Test]
        public void FlipsMirrorOrSwapTheLayout()
        {
            RectTransform rect = UIFakes.NewRect("rect", null);
            rect.anchorMin = new Vector2(0.1f, 0.2f);
            rect.anchorMax = new Vector2(0.3f, 0.6f);
            rect.pivot = new Vector2(0.2f, 0.5f);
            rect.sizeDelta = new Vector2(50f, 60f);
            rect.anchoredPosition = new Vector2(30f, 4f);
            RectTransform child = UIFakes.NewRect("child", rect);
            child.pivot = new Vector2(0.25f, 0.5f);
            child.anchoredPosition = new Vector2(8f, 0f);

            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);
            AssertClose(new Vector2(0.8f, 0.5f), rect.pivot, "keepPositioning: pivot");
            AssertClose(new Vector2(30f, 4f), rect.anchoredPosition, "keepPositioning: position kept");
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);

            RectTransformUtility.FlipLayoutOnAxis(rect, 0, false, false);
            AssertClose(new Vector2(0.8f, 0.5f), rect.pivot, "pivot");
            AssertClose(new Vector2(-30f, 4f), rect.anchoredPosition, "position");
            AssertClose(new Vector2(0.7f, 0.2f), rect.anchorMin, "anchor min");
            AssertClose(new Vector2(0.9f, 0.6f), rect.anchorMax, "anchor max");
            AssertClose(new Vector2(0.25f, 0.5f), child.pivot, "not recursive: child kept");

            RectTransformUtility.FlipLayoutAxes(rect, false, true);
            AssertClose(new Vector2(0.5f, 0.8f), rect.pivot, "swapped pivot");
            AssertClose(new Vector2(60f, 50f), rect.sizeDelta, "swapped size");
            AssertClose(new Vector2(4f, -30f), rect.anchoredPosition, "swapped position");
            AssertClose(new Vector2(0.2f, 0.7f), rect.anchorMin, "swapped anchor min");
            AssertClose(new Vector2(0.6f, 0.9f), rect.anchorMax, "swapped anchor max");
            AssertClose(new Vector2(0.5f, 0.25f), child.pivot, "recursive: child pivot");
            AssertClose(new Vector2(0f, 8f), child.anchoredPosition, "recursive: child position always swapped");

            RectTransformUtility.FlipLayoutAxes(rect, true, false);
            AssertClose(new Vector2(0.8f, 0.5f), rect.pivot, "keepPositioning: pivot swapped");
            AssertClose(new Vector2(4f, -30f), rect.anchoredPosition, "keepPositioning: position kept");

            RectTransformUtility.FlipLayoutOnAxis(null, 0, false, true);
            RectTransformUtility.FlipLayoutAxes(null, false, true);
        }

        [Test]
        public void ScreenPointsWithoutACameraLookAlongZ()
        {
            Ray ray = RectTransformUtility.ScreenPointToRay(null, new Vector2(30f, 40f));
            Assert.AreEqual(new Vector3(30f, 40f, -100f), ray.origin);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), ray.direction);

            RectTransform rect = NewRect(Vector2.zero, new Vector2(100f, 100f), new Vector2(0.5f, 0.5f));
            Vector2 local;
            Assert.IsTrue(RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, new Vector2(30f, 40f), null, out local));
            AssertClose(new Vector2(30f, 40f), local, "local point");

            // Behind the ray's origin the rectangle is never hit.
            rect.position = new Vector3(0f, 0f, -200f);
            Vector3 world;
            Assert.IsFalse(RectTransformUtility.ScreenPointToWorldPointInRectangle(rect, new Vector2(30f, 40f), null, out world));
            Assert.AreEqual(Vector3.zero, world);
            Assert.Throws<NullReferenceException>(delegate
            {
                RectTransformUtility.ScreenPointToWorldPointInRectangle(null, Vector2.zero, null, out world);
            });
        }
    }
}

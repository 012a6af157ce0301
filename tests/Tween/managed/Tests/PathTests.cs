using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class PathTests
    {
        static readonly Vector3 A = new Vector3(0f, 0f, 0f);
        static readonly Vector3 B = new Vector3(10f, 0f, 0f);
        static readonly Vector3 C = new Vector3(10f, 10f, 0f);

        static Transform[] Markers(params Vector3[] positions)
        {
            var markers = new Transform[positions.Length];
            var parent = new GameObject("path").transform;
            parent.position = new Vector3(0f, 0f, 5f);
            for (int i = 0; i < positions.Length; i++)
            {
                markers[i] = new GameObject("point" + i).transform;
                markers[i].parent = parent;
                // Local positions that differ from the world ones.
                markers[i].localPosition = positions[i] - parent.position;
            }
            return markers;
        }

        [Test]
        public void ControlPointsContinueTheEndLegsOrWrapAClosedPath()
        {
            Vector3[] open = TweenComponent.MakePathControlPoints(new[] { A, B });
            Vector3[] extended = { new Vector3(-10f, 0f, 0f), A, B, new Vector3(20f, 0f, 0f) };
            Assert.AreEqual(extended.Length, open.Length);
            for (int i = 0; i < extended.Length; i++)
                Assert.AreEqual(extended[i], open[i], "open control point " + i);

            Vector3[] closed = TweenComponent.MakePathControlPoints(new[] { A, B, C, A });
            Vector3[] expected = { C, A, B, C, A, B };
            Assert.AreEqual(expected.Length, closed.Length);
            for (int i = 0; i < expected.Length; i++)
                Assert.AreEqual(expected[i], closed[i], "closed control point " + i);

            // A single point is its own closed path: no sections to sample.
            Vector3[] single = TweenComponent.MakePathControlPoints(new[] { B });
            Assert.AreEqual(3, single.Length);
            Assert.Throws<IndexOutOfRangeException>(() => TweenComponent.PathInterp(single, 0.5f));
        }

        [Test]
        public void TheSplinePassesThroughEveryPointAndEndsOnTheLastSection()
        {
            Vector3[] path = { A, B, C, new Vector3(0f, 10f, 0f) };
            Vector3[] c = TweenComponent.MakePathControlPoints(path);
            for (int i = 0; i < path.Length; i++)
                Near.Equal(path[i], TweenComponent.PathInterp(c, i / 3f), 1e-5f, "point " + i);
            // Past 1 it goes on along the last section's cubic.
            Vector3 beyond = TweenComponent.PathInterp(c, 1.1f);
            Assert.IsTrue(beyond.x < 0f && beyond.y > 10f, beyond.ToString());

            Near.Equal(10f, TweenComponent.PathLength(new[] { A, B }), 1e-4f, "straight length");
            Near.Equal(B, TweenComponent.PointOnPath(new[] { A, B, C }, 0.5f), 1e-5f, "middle point");
            Near.Equal(C, TweenComponent.PointOnPath(new[] { A, B, C }, 1f), 1e-5f, "last point");
        }

        [Test]
        public void MalformedPathsThrowIndexErrors()
        {
            Assert.Throws<IndexOutOfRangeException>(() => TweenComponent.MakePathControlPoints(new Vector3[0]));
            Assert.Throws<IndexOutOfRangeException>(() => TweenComponent.PathLength(new Vector3[0]));
            Assert.Throws<IndexOutOfRangeException>(() => TweenComponent.PointOnPath(new[] { A, B }, -0.5f));
        }

        [Test]
        public void ASplineKeepsItsOwnCopy()
        {
            Vector3[] c = TweenComponent.MakePathControlPoints(new[] { A, B, C });
            var spline = new TweenSpline(c);
            Vector3 before = spline.Interp(0.25f);
            Assert.AreEqual(TweenComponent.PathInterp(c, 0.25f), before);
            c[1] = new Vector3(100f, 100f, 100f);
            c[2] = new Vector3(-100f, 0f, 0f);
            Assert.AreEqual(before, spline.Interp(0.25f));
        }

        [Test]
        public void TransformPathsUseWorldPositions()
        {
            Transform[] markers = Markers(A, B, C);
            Near.Equal(B, TweenComponent.PointOnPath(markers, 0.5f), 1e-5f, "point on markers");
            Near.Equal(TweenComponent.PathLength(new[] { A, B, C }), TweenComponent.PathLength(markers), 1e-4f,
                       "length of markers");

            var mover = new GameObject("mover");
            mover.transform.parent = markers[0].parent;
            TweenComponent.PutOnPath(mover, markers, 1f);
            Near.Equal(C, mover.transform.position, 1e-5f, "game object on markers");
            TweenComponent.PutOnPath(mover.transform, new[] { A, B, C }, 0.5f);
            Near.Equal(B, mover.transform.position, 1e-5f, "transform on points");
            TweenComponent.PutOnPath(mover, new[] { A, B, C }, 0f);
            Near.Equal(A, mover.transform.position, 1e-5f, "game object on points");
            TweenComponent.PutOnPath(mover.transform, markers, 1f);
            Near.Equal(C, mover.transform.position, 1e-5f, "transform on markers");
        }
    }

    public class PathDrawingTests
    {
        static readonly Vector3[] Square =
        {
            new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f), new Vector3(0f, 1f, 0f)
        };

        static Transform[] Markers(Vector3[] positions)
        {
            var markers = new Transform[positions.Length];
            var parent = new GameObject("lines").transform;
            parent.position = new Vector3(3f, 0f, 0f);
            for (int i = 0; i < positions.Length; i++)
            {
                markers[i] = new GameObject("point" + i).transform;
                markers[i].parent = parent;
                markers[i].localPosition = positions[i];
            }
            return markers;
        }

        [Test]
        public void LinesJoinConsecutivePointsInTheGivenColour()
        {
            var red = new Color(1f, 0f, 0f, 1f);
            TweenComponent.DrawLine(Square, red);
            Assert.AreEqual(3, GizmoRecord.Count());
            for (int i = 0; i < 3; i++)
            {
                RecordedLine line = GizmoRecord.Line(i);
                Assert.AreEqual(Square[i], line.from, "from " + i);
                Assert.AreEqual(Square[i + 1], line.to, "to " + i);
                Assert.AreEqual(red, line.color, "colour " + i);
            }

            // Without a colour: white. Transforms: their world positions.
            TweenComponent.DrawLineGizmos(Markers(Square));
            Assert.AreEqual(6, GizmoRecord.Count());
            RecordedLine moved = GizmoRecord.Line(3);
            Assert.AreEqual(new Vector3(3f, 0f, 0f), moved.from);
            Assert.AreEqual(Color.white, moved.color);

            // An empty list draws nothing and sets no colour.
            TweenComponent.DrawLine(new Vector3[0], red);
            TweenComponent.DrawPath(new Transform[0]);
            Assert.AreEqual(6, GizmoRecord.Count());
        }

        [Test]
        public void EveryGizmoOverloadDrawsTheSameLines()
        {
            Transform[] markers = Markers(Square);
            var green = new Color(0f, 1f, 0f, 1f);
            var overloads = new List<KeyValuePair<string, Action>>
            {
                new KeyValuePair<string, Action>("DrawLine(v)", () => TweenComponent.DrawLine(Square)),
                new KeyValuePair<string, Action>("DrawLine(v, c)", () => TweenComponent.DrawLine(Square, green)),
                new KeyValuePair<string, Action>("DrawLine(t)", () => TweenComponent.DrawLine(markers)),
                new KeyValuePair<string, Action>("DrawLine(t, c)", () => TweenComponent.DrawLine(markers, green)),
                new KeyValuePair<string, Action>("DrawLineGizmos(v)", () => TweenComponent.DrawLineGizmos(Square)),
                new KeyValuePair<string, Action>("DrawLineGizmos(v, c)", () => TweenComponent.DrawLineGizmos(Square, green)),
                new KeyValuePair<string, Action>("DrawLineGizmos(t)", () => TweenComponent.DrawLineGizmos(markers)),
                new KeyValuePair<string, Action>("DrawLineGizmos(t, c)", () => TweenComponent.DrawLineGizmos(markers, green)),
                new KeyValuePair<string, Action>("DrawPath(v)", () => TweenComponent.DrawPath(Square)),
                new KeyValuePair<string, Action>("DrawPath(v, c)", () => TweenComponent.DrawPath(Square, green)),
                new KeyValuePair<string, Action>("DrawPath(t)", () => TweenComponent.DrawPath(markers)),
                new KeyValuePair<string, Action>("DrawPath(t, c)", () => TweenComponent.DrawPath(markers, green)),
                new KeyValuePair<string, Action>("DrawPathGizmos(v)", () => TweenComponent.DrawPathGizmos(Square)),
                new KeyValuePair<string, Action>("DrawPathGizmos(v, c)", () => TweenComponent.DrawPathGizmos(Square, green)),
                new KeyValuePair<string, Action>("DrawPathGizmos(t)", () => TweenComponent.DrawPathGizmos(markers)),
                new KeyValuePair<string, Action>("DrawPathGizmos(t, c)", () => TweenComponent.DrawPathGizmos(markers, green)),
            };
            foreach (var overload in overloads)
            {
                int before = GizmoRecord.Count();
                overload.Value();
                bool path = overload.Key.StartsWith("DrawPath");
                // 20 lines per point along the spline; one per pair straight.
                Assert.AreEqual(path ? 80 : 3, GizmoRecord.Count() - before, overload.Key);
                RecordedLine first = GizmoRecord.Line(before);
                Vector3 offset = overload.Key.Contains("(t") ? new Vector3(3f, 0f, 0f) : Vector3.zero;
                // A path's lines run from each sample back to the one before.
                Near.Equal(Square[0] + offset, path ? first.to : first.from, 1e-5f, overload.Key);
                Assert.AreEqual(overload.Key.Contains(", c)") ? green : Color.white, first.color, overload.Key);
            }
        }

        [Test]
        public void HandlesDrawNothingAndLogEachLine()
        {
            Transform[] markers = Markers(Square);
            var overloads = new List<KeyValuePair<string, Action>>
            {
                new KeyValuePair<string, Action>("DrawLineHandles(v)", () => TweenComponent.DrawLineHandles(Square)),
                new KeyValuePair<string, Action>("DrawLineHandles(v, c)", () => TweenComponent.DrawLineHandles(Square, Color.black)),
                new KeyValuePair<string, Action>("DrawLineHandles(t)", () => TweenComponent.DrawLineHandles(markers)),
                new KeyValuePair<string, Action>("DrawLineHandles(t, c)", () => TweenComponent.DrawLineHandles(markers, Color.black)),
                new KeyValuePair<string, Action>("DrawPathHandles(v)", () => TweenComponent.DrawPathHandles(Square)),
                new KeyValuePair<string, Action>("DrawPathHandles(v, c)", () => TweenComponent.DrawPathHandles(Square, Color.black)),
                new KeyValuePair<string, Action>("DrawPathHandles(t)", () => TweenComponent.DrawPathHandles(markers)),
                new KeyValuePair<string, Action>("DrawPathHandles(t, c)", () => TweenComponent.DrawPathHandles(markers, Color.black)),
            };
            foreach (var overload in overloads)
            {
                var entries = TestLog.During(overload.Value);
                Assert.AreEqual(overload.Key.StartsWith("DrawPath") ? 80 : 3, entries.Count, overload.Key);
                foreach (var entry in entries)
                    Assert.AreEqual(0, entry.type, overload.Key + ": an error");
            }
            Assert.AreEqual(0, GizmoRecord.Count(), "nothing drawn");
            Assert.AreEqual(0, TestLog.During(() => TweenComponent.DrawPathHandles(new Vector3[0])).Count, "empty");
        }
    }
}

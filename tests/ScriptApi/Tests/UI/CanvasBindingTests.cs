using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    // The canvas classes' natives on the engine's own canvases, groups and
    // renderers, and the rect utilities and vertex streams.
    public class CanvasBindingTests
    {
        static T Add<T>(GameObject go) where T : Component
        {
            return (T)TestObjects.AddComponent(go, typeof(T));
        }

        static GameObject NewRectObject(string name, Transform parent)
        {
            return UIFakes.NewRect(name, parent).gameObject;
        }

        [Test]
        public void EveryInstanceCallRaisesNullReferenceOnADestroyedReceiver()
        {
            GameObject go = NewRectObject("gone", null);
            Canvas canvas = Add<Canvas>(go);
            CanvasGroup group = Add<CanvasGroup>(go);
            CanvasRenderer renderer = Add<CanvasRenderer>(go);
            Object.DestroyImmediate(go);
            Material material = DrawingFakes.NewMaterial();

            var calls = new Dictionary<string, Action>
            {
                { "renderMode", () => { var v = canvas.renderMode; } },
                { "isRootCanvas", () => { var v = canvas.isRootCanvas; } },
                { "worldCamera", () => { var v = canvas.worldCamera; } },
                { "get scaleFactor", () => { var v = canvas.scaleFactor; } },
                { "set scaleFactor", () => canvas.scaleFactor = 2f },
                { "get referencePixelsPerUnit", () => { var v = canvas.referencePixelsPerUnit; } },
                { "set referencePixelsPerUnit", () => canvas.referencePixelsPerUnit = 2f },
                { "pixelPerfect", () => { var v = canvas.pixelPerfect; } },
                { "renderOrder", () => { var v = canvas.renderOrder; } },
                { "get overrideSorting", () => { var v = canvas.overrideSorting; } },
                { "set overrideSorting", () => canvas.overrideSorting = true },
                { "get sortingOrder", () => { var v = canvas.sortingOrder; } },
                { "set sortingOrder", () => canvas.sortingOrder = 1 },
                { "get sortingLayerID", () => { var v = canvas.sortingLayerID; } },
                { "set sortingLayerID", () => canvas.sortingLayerID = 0 },
                { "get alpha", () => { var v = group.alpha; } },
                { "set alpha", () => group.alpha = 0.5f },
                { "interactable", () => { var v = group.interactable; } },
                { "blocksRaycasts", () => { var v = group.blocksRaycasts; } },
                { "ignoreParentGroups", () => { var v = group.ignoreParentGroups; } },
                { "SetColor", () => renderer.SetColor(Color.red) },
                { "GetColor", () => renderer.GetColor() },
                { "EnableRectClipping", () => renderer.EnableRectClipping(new Rect(0, 0, 1, 1)) },
                { "DisableRectClipping", () => renderer.DisableRectClipping() },
                { "hasPopInstruction", () => renderer.hasPopInstruction = true },
                { "get materialCount", () => { var v = renderer.materialCount; } },
                { "set materialCount", () => renderer.materialCount = 1 },
                { "SetMaterial", () => renderer.SetMaterial(material, 0) },
                { "popMaterialCount", () => renderer.popMaterialCount = 1 },
                { "SetPopMaterial", () => renderer.SetPopMaterial(material, 0) },
                { "SetTexture", () => renderer.SetTexture(null) },
                { "SetMesh", () => renderer.SetMesh(null) },
                { "Clear", () => renderer.Clear() },
                { "get cull", () => { var v = renderer.cull; } },
                { "set cull", () => renderer.cull = true },
                { "absoluteDepth", () => { var v = renderer.absoluteDepth; } },
                { "hasMoved", () => { var v = renderer.hasMoved; } },
            };
            foreach (var call in calls)
                Assert.Throws<NullReferenceException>(call.Value, call.Key);
        }

        [Test]
        public void CanvasPropertiesReadAndWriteTheRootAndSortingRoot()
        {
            GameObject rootObject = NewRectObject("root", null);
            Canvas root = Add<Canvas>(rootObject);
            UIFakes.SetCanvasRenderMode(root, 1);
            Canvas nested = Add<Canvas>(NewRectObject("nested", rootObject.transform));
            Camera camera = DrawingFakes.NewCamera("camera");
            UIFakes.SetCanvasCamera(root, camera);

            Assert.IsTrue(root.isRootCanvas);
            Assert.IsFalse(nested.isRootCanvas);
            Assert.AreEqual(RenderMode.ScreenSpaceCamera, nested.renderMode, "a nested canvas uses its root's mode");
            Assert.IsTrue(nested.worldCamera == camera, "a nested canvas's camera is the root's");

            nested.scaleFactor = 2f;
            Assert.AreEqual(2f, root.scaleFactor, "the scale factor is the root's");
            nested.referencePixelsPerUnit = 50f;
            Assert.AreEqual(50f, root.referencePixelsPerUnit);
            Assert.IsFalse(nested.pixelPerfect);

            root.sortingOrder = 40000;
            Assert.AreEqual(40000 - 65536, root.sortingOrder, "stored in 16 bits");
            Assert.AreEqual(root.sortingOrder, nested.sortingOrder, "a nested canvas sorts with its root");
            nested.overrideSorting = true;
            Assert.IsTrue(nested.overrideSorting);
            nested.sortingOrder = 3;
            Assert.AreEqual(3, nested.sortingOrder);
            Assert.AreEqual(0, nested.sortingLayerID);

            Canvas unlisted = Add<Canvas>(NewRectObject("off", null));
            unlisted.enabled = false;
            Assert.IsTrue(root.renderOrder >= 0);
            Assert.IsTrue(unlisted.renderOrder > root.renderOrder, "not listed: the list's length");
        }

        [Test]
        public void WithoutTheUIShaderTheDefaultMaterialIsNullAndLogged()
        {
            Material material = null;
            List<LoggedEntry> logged = TestLog.During(() => material = Canvas.GetDefaultCanvasMaterial());
            Assert.IsTrue(material == null);
            Assert.AreEqual(1, logged.Count);
        }

        [Test]
        public void GroupAndRendererPropertiesRoundTrip()
        {
            GameObject go = NewRectObject("element", null);
            CanvasGroup group = Add<CanvasGroup>(go);
            Assert.IsTrue(group.interactable);
            Assert.IsTrue(group.blocksRaycasts);
            Assert.IsFalse(group.ignoreParentGroups);
            group.alpha = 2f;
            Assert.AreEqual(1f, group.alpha, "alpha is clamped");

            CanvasRenderer renderer = Add<CanvasRenderer>(go);
            Assert.AreEqual(-1, renderer.absoluteDepth, "never attached to a canvas");
            renderer.SetColor(new Color(0.25f, 0.5f, 0.75f, 1f));
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), renderer.GetColor());
            renderer.cull = true;
            Assert.IsTrue(renderer.cull);
            renderer.materialCount = 2;
            renderer.SetMaterial(DrawingFakes.NewMaterial(), 1);
            Assert.AreEqual(2, renderer.materialCount);
            renderer.popMaterialCount = 1;
            renderer.SetPopMaterial(null, 0);
            renderer.hasPopInstruction = true;
            renderer.EnableRectClipping(new Rect(1, 2, 3, 4));
            renderer.DisableRectClipping();
            renderer.SetTexture(null);
            renderer.SetMesh(new Mesh());
            Assert.IsTrue(renderer.hasMoved, "a new mesh moves the renderer");
            renderer.Clear();
            Assert.AreEqual(new Color(1f, 1f, 1f, 1f), renderer.GetColor(), "clearing resets the colour");
            Assert.AreEqual(0, renderer.materialCount);
        }

        // ---- Rect utilities ----

        // A root canvas of the mode over a 400 x 200 screen at scale factor
        // scale: its rect of (200, 100) units at scale 2 puts (-100, -50) at
        // its lower left corner.
        static Canvas NewCanvas(int mode, float scale)
        {
            RectTransform rect = UIFakes.NewRect("canvas", null);
            Canvas canvas = Add<Canvas>(rect.gameObject);
            UIFakes.SetCanvasRenderMode(canvas, mode);
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.sizeDelta = new Vector2(400f / scale, 200f / scale);
            canvas.scaleFactor = scale;
            return canvas;
        }

        static void AssertClose(Vector2 expected, Vector2 actual, string note)
        {
            if (Mathf.Abs(expected.x - actual.x) > 1e-4f || Mathf.Abs(expected.y - actual.y) > 1e-4f)
                Assert.Fail(note + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void PixelAdjustPointSnapsToTheCanvasPixelGrid()
        {
            Canvas canvas = NewCanvas(0, 2f);
            Transform element = UIFakes.NewRect("element", canvas.transform);
            AssertClose(new Vector2(10.5f, 7.0f),
                        RectTransformUtility.PixelAdjustPoint(new Vector2(10.3f, 7.2f), element, canvas), "scale 2");

            Canvas world = NewCanvas(2, 2f);
            Transform onWorld = UIFakes.NewRect("element", world.transform);
            AssertClose(new Vector2(10.3f, 7.2f),
                        RectTransformUtility.PixelAdjustPoint(new Vector2(10.3f, 7.2f), onWorld, world), "world");
            AssertClose(new Vector2(10.3f, 7.2f),
                        RectTransformUtility.PixelAdjustPoint(new Vector2(10.3f, 7.2f), element, null), "no canvas");
        }

        [Test]
        public void AnAncestorsSubPixelPositionIsTakenOutBeforeSnapping()
        {
            Canvas canvas = NewCanvas(0, 1f);
            RectTransform parent = UIFakes.NewRect("parent", canvas.transform);
            parent.localPosition = new Vector3(10.25f, 0f, 0f);
            RectTransform element = UIFakes.NewRect("element", parent);
            // 0.3 - 0.25 + 10.25 = 10.3 snaps to 10, which is -0.25 in the
            // element's space; without the offset 10.55 would snap to 11.
            AssertClose(new Vector2(-0.25f, 0f),
                        RectTransformUtility.PixelAdjustPoint(new Vector2(0.3f, 0f), element, canvas), "offset");
        }

        [Test]
        public void PixelAdjustRectSnapsItsEdges()
        {
            Canvas canvas = NewCanvas(0, 2f);
            RectTransform element = UIFakes.NewRect("element", canvas.transform);
            element.anchorMin = element.anchorMax = new Vector2(0.5f, 0.5f);
            element.pivot = new Vector2(0.5f, 0.5f);
            element.sizeDelta = new Vector2(10.3f, 4.1f);
            Rect snapped = RectTransformUtility.PixelAdjustRect(element, canvas);
            // Edges at -5.15 / 5.15 and -2.05 / 2.05 snap to half units.
            AssertClose(new Vector2(-5f, -2f), snapped.position, "position");
            AssertClose(new Vector2(10f, 4f), snapped.size, "size");
            Assert.AreEqual(new Rect(0, 0, 0, 0), RectTransformUtility.PixelAdjustRect(null, canvas));
        }

        [Test]
        public void AScreenPointOnAnEdgeIsInsideAndAZeroWidthRectHoldsOnlyItsSegment()
        {
            RectTransform rect = UIFakes.NewRect("rect", null);
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.sizeDelta = new Vector2(100f, 50f);
            var cases = new[]
            {
                new { point = new Vector2(0f, 0f), inside = true },
                new { point = new Vector2(-50f, 0f), inside = true },
                new { point = new Vector2(50f, 25f), inside = true },
                new { point = new Vector2(50.01f, 0f), inside = false },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.inside, RectTransformUtility.RectangleContainsScreenPoint(rect, c.point, null),
                                c.point.ToString());

            rect.sizeDelta = new Vector2(0f, 50f);
            Assert.IsTrue(RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(0f, 10f), null));
            Assert.IsFalse(RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(0.01f, 10f), null));
            Assert.IsFalse(RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(0f, 26f), null));
            Assert.IsFalse(RectTransformUtility.RectangleContainsScreenPoint(null, Vector2.zero, null));
        }

        // ---- Vertex streams ----

        static List<Vector3> Positions(int n)
        {
            var list = new List<Vector3>();
            for (int i = 0; i < n; i++)
                list.Add(new Vector3(i, 0, 0));
            return list;
        }

        static List<T> Filled<T>(int n)
        {
            return new List<T>(new T[n]);
        }

        [Test]
        public void CreatingAStreamTakesEveryIndexAndRefusesOneOutsideTheStreams()
        {
            var verts = new List<UIVertex>();
            var indices = new List<int> { 0, 1, 2, 2, 3, 0 };
            CanvasRenderer.CreateUIVertexStream(verts, Positions(4), Filled<Color32>(4), Filled<Vector2>(4),
                                                Filled<Vector2>(4), Filled<Vector3>(4), Filled<Vector4>(4), indices);
            Assert.AreEqual(6, verts.Count);
            Assert.AreEqual(new Vector3(3, 0, 0), verts[4].position);

            indices[5] = 4;
            Assert.Throws<ArgumentOutOfRangeException>(
                () => CanvasRenderer.CreateUIVertexStream(verts, Positions(4), Filled<Color32>(4), Filled<Vector2>(4),
                                                          Filled<Vector2>(4), Filled<Vector3>(4), Filled<Vector4>(4),
                                                          indices));
            Assert.AreEqual(6, verts.Count, "output unchanged");
            Assert.AreEqual(new Vector3(3, 0, 0), verts[4].position, "output unchanged");

            // A stream shorter than the others bounds the indices too.
            indices[5] = 3;
            Assert.Throws<ArgumentOutOfRangeException>(
                () => CanvasRenderer.CreateUIVertexStream(verts, Positions(4), Filled<Color32>(3), Filled<Vector2>(4),
                                                          Filled<Vector2>(4), Filled<Vector3>(4), Filled<Vector4>(4),
                                                          indices));
        }

        [Test]
        public void SplittingNoVerticesEmptiesTheListsAndChangesTheirVersions()
        {
            var positions = Positions(3);
            var indices = new List<int> { 7 };
            IEnumerator<Vector3> before = positions.GetEnumerator();
            IEnumerator<int> indicesBefore = indices.GetEnumerator();
            CanvasRenderer.SplitUIVertexStreams(new List<UIVertex>(), positions, Filled<Color32>(2), Filled<Vector2>(2),
                                                Filled<Vector2>(2), Filled<Vector3>(2), Filled<Vector4>(2), indices);
            Assert.AreEqual(0, positions.Count);
            Assert.AreEqual(0, indices.Count);
            Assert.Throws<InvalidOperationException>(() => before.MoveNext(), "the version moved");
            Assert.Throws<InvalidOperationException>(() => indicesBefore.MoveNext(), "the version moved");
        }

        [Test]
        public void NullOrMistypedListsAreRefusedBeforeAnythingIsWritten()
        {
            MethodInfo split = typeof(CanvasRenderer).GetMethod("SplitUIVertexStreamsInternal",
                                                                BindingFlags.NonPublic | BindingFlags.Static);
            var verts = new List<UIVertex> { UIVertex.simpleVert };
            var positions = Positions(3);
            object[] nullTangents = { verts, positions, Filled<Color32>(0), Filled<Vector2>(0), Filled<Vector2>(0),
                                      Filled<Vector3>(0), null };
            object[] wrongTangents = { verts, positions, Filled<Color32>(0), Filled<Vector2>(0), Filled<Vector2>(0),
                                       Filled<Vector3>(0), Filled<Vector3>(0) };
            var cases = new[]
            {
                new { arguments = nullTangents, expected = typeof(ArgumentNullException) },
                new { arguments = wrongTangents, expected = typeof(ArgumentException) },
            };
            foreach (var c in cases)
            {
                var thrown = Assert.Throws<TargetInvocationException>(() => split.Invoke(null, c.arguments));
                Assert.AreEqual(c.expected, thrown.InnerException.GetType());
                Assert.AreEqual(3, positions.Count, "the first list is left as it was");
            }
            Assert.Throws<ArgumentNullException>(
                () => CanvasRenderer.SplitUIVertexStreams(null, positions, Filled<Color32>(0), Filled<Vector2>(0),
                                                          Filled<Vector2>(0), Filled<Vector3>(0), Filled<Vector4>(0),
                                                          new List<int>()));
        }
    }
}

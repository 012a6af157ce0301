using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // Bounds, Rect, Ray and Plane.
    public class GeometryTests
    {
        [Test]
        public void BoundsRectRayAndPlaneCases()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 4f, 6f));
            Assert.IsTrue(Same(b.extents, new Vector3(1f, 2f, 3f)) && Same(b.min, new Vector3(-1f, -2f, -3f)), "Bounds extents, min");
            b.Encapsulate(new Vector3(5f, 0f, 0f));
            Assert.IsTrue(Same(b.center, new Vector3(2f, 0f, 0f)) && Same(b.extents, new Vector3(3f, 2f, 3f)),
                          "Encapsulate((5, 0, 0)): " + b);
            Assert.IsTrue(!b.Equals(b.center), "a Bounds never Equals a vector");

            Rect r = new Rect(0f, 0f, 10f, 10f);
            Assert.IsTrue(!r.Contains(new Vector2(10f, 5f)) && r.Contains(new Vector2(0f, 0f)), "Contains is half-open");
            Assert.IsTrue(!r.Overlaps(new Rect(10f, 0f, 5f, 5f)), "touching rects do not overlap");
            Rect moved = r;
            moved.xMin = 2f;
            Assert.IsTrue(moved == new Rect(2f, 0f, 8f, 10f), "set_xMin(2) gives (2, 0, 8, 10): " + moved);
            moved.xMax = 4f;
            Assert.IsTrue(moved.width == 2f, "then set_xMax(4) gives width 2");
            Assert.IsTrue(!(new Rect(0f, 0f, 1f, 1f) == new Rect(0f, 0f, 1f, 1.0000001f)), "Rect == is exact");
            Rect nanRect = new Rect(NaN, 0f, 1f, 1f);
            Rect nanCopy = nanRect;
            Assert.IsTrue(nanRect != nanCopy && nanRect.Equals(nanCopy), "a NaN rect is != its copy yet Equals it");
            Rect inverse = new Rect(10f, 0f, -10f, 10f);
            Rect probe = new Rect(2f, 2f, 2f, 2f);
            Assert.IsTrue(probe.Overlaps(inverse, true) && !probe.Overlaps(inverse, false), "Overlaps with allowInverse");

            Ray ray = new Ray(Vector3.one, new Vector3(0f, 0f, 5f));
            Assert.IsTrue(Same(ray.direction, Vector3.forward), "a Ray's direction is normalised");
            Ray still = new Ray(Vector3.one, Vector3.zero);
            Assert.IsTrue(Same(still.direction, Vector3.zero) && Same(still.GetPoint(5f), Vector3.one), "zero direction");

            Plane plane = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 1f, 0f));
            Assert.IsTrue(Same(plane.normal, Vector3.up) && plane.distance == -2f, "Plane from an unnormalised normal");
            float enter;
            Assert.IsTrue(!plane.Raycast(new Ray(Vector3.zero, Vector3.down), out enter) && enter < 0f, "a ray pointing away");
            Assert.IsTrue(!plane.Raycast(new Ray(Vector3.zero, Vector3.right), out enter) && enter == 0f, "a parallel ray");
            Assert.IsTrue(plane.Raycast(new Ray(Vector3.zero, Vector3.up), out enter) && enter == 2f, "a ray that hits");
        }
    }
}

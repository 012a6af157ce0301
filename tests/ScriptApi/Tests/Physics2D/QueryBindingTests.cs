using System;

namespace TavixEngine.Tests
{
    // The 2D ray internal calls and the hit and collider members written on
    // them. Each test works at an x of its own.
    public class QueryBindingTests
    {
        static RaycastHit2D[] RayAll(float x, float y)
        {
            Vector2 origin = new Vector2(x, y), direction = new Vector2(1f, 0f);
            return Physics2D.INTERNAL_CALL_RaycastAll(ref origin, ref direction, Single.PositiveInfinity, -1,
                                                      Single.NegativeInfinity, Single.PositiveInfinity);
        }

        [Test]
        public void RaycastAllHittingNothingIsAnEmptyArray()
        {
            TestPhysics2D.Start();
            RaycastHit2D[] hits = RayAll(5000f, 5000f);
            Assert.IsNotNull(hits);
            Assert.AreEqual(0, hits.Length);
        }

        [Test]
        public void HitsNameTheColliderItsBodyAndTransform()
        {
            TestPhysics2D.Start();
            Collider2D carried = TestPhysics2D.Box("carried", new Vector2(4010f, 0f));
            Rigidbody2D body = TestPhysics2D.Body(carried);
            Collider2D grounded = TestPhysics2D.Box("grounded", new Vector2(4020f, 0f));
            Assert.AreSame(body, carried.attachedRigidbody);
            Assert.IsNull(grounded.attachedRigidbody);

            Vector2 origin = new Vector2(4000f, 0f), direction = new Vector2(1f, 0f);
            RaycastHit2D hit = new RaycastHit2D();
            Physics2D.INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, Single.PositiveInfinity, -1,
                                                     Single.NegativeInfinity, Single.PositiveInfinity, out hit);
            Assert.AreSame(carried, hit.collider);
            Assert.AreSame(body, hit.rigidbody);
            Assert.AreSame(body.transform, hit.transform);
            Assert.IsTrue(Math.Abs(hit.point.x - 4009.5f) < 1e-3f && hit.point.y == 0f, hit.point.ToString());
            // An infinite distance: the fraction is the distance to the hit.
            Assert.IsTrue(Math.Abs(hit.fraction - 9.5f) < 1e-3f, hit.fraction.ToString());
            float fraction = hit.fraction;

            RaycastHit2D[] hits = RayAll(4000f, 0f);
            Assert.AreEqual(2, hits.Length);
            Assert.AreSame(grounded, hits[1].collider);
            Assert.IsNull(hits[1].rigidbody);
            Assert.AreSame(grounded.transform, hits[1].transform);

            // The rigidbody destroyed: the collider is on the ground body.
            Object.DestroyImmediate(body);
            Assert.IsNull(carried.attachedRigidbody);
            Assert.IsNull(hit.rigidbody);
            Assert.AreSame(carried.transform, hit.transform);
            // The collider destroyed: the hit names nothing alive.
            Object.DestroyImmediate(carried);
            Assert.IsNull(hit.rigidbody);
            Assert.IsNull(hit.transform);
            Assert.Throws<NullReferenceException>(() => { Rigidbody2D unused = carried.attachedRigidbody; });

            // A miss leaves the record as it was passed.
            Vector2 up = new Vector2(0f, 1f);
            Physics2D.INTERNAL_CALL_Internal_Raycast(ref origin, ref up, 10f, -1, Single.NegativeInfinity,
                                                     Single.PositiveInfinity, out hit);
            Assert.AreEqual(fraction, hit.fraction);
        }
    }
}

using System;
using System.Collections;

namespace TavixEngine.Tests
{
    // The hit and collision records' script members (native physics fills them).
    public class RecordTests
    {
        [Test]
        public void CollisionPrefersALiveBodyAndReadsItsFields()
        {
            GameObject go = TestObjects.NewGameObject("collided");
            Rigidbody body = (Rigidbody)TestObjects.AddComponent(go, typeof(Rigidbody));
            Assert.IsNotNull(body, "a Rigidbody to collide with");
            Collision collision = new Collision();
            collision.m_Impulse = new Vector3(1f, 2f, 3f);
            collision.m_RelativeVelocity = new Vector3(4f, 5f, 6f);
            Assert.IsNull(collision.other, "neither body nor collider");
            collision.m_Rigidbody = body;
            Assert.AreSame(body, collision.other);
            Object.DestroyImmediate(body);
            Assert.IsNull(collision.other, "a destroyed body gives the collider (none here)");
            Assert.IsTrue(collision.impactForceSum == collision.relativeVelocity && collision.impulse == new Vector3(1f, 2f, 3f));
            Assert.IsTrue(collision.frictionForceSum == Vector3.zero);

            Assert.Throws<NullReferenceException>(() => collision.GetEnumerator(), "no contacts");
            collision.m_Contacts = new ContactPoint[2];
            collision.m_Contacts[1].m_Point = new Vector3(7f, 8f, 9f);
            int count = 0;
            foreach (ContactPoint contact in collision)
                count += contact.point.x == 7f ? 10 : 1;
            Assert.AreEqual(11, count);
        }

        [Test]
        public void HitRecordsWithoutAColliderHaveNoBodyOrTransform()
        {
            RaycastHit2D hit = new RaycastHit2D();
            Assert.IsNull(hit.rigidbody);
            Assert.IsNull(hit.transform);
            Assert.IsNull(new RaycastHit().collider);
            Collision2D collision = new Collision2D();
            collision.m_RelativeVelocity = new Vector2(1f, 2f);
            collision.m_Enabled = true;
            Assert.IsTrue(collision.enabled && collision.relativeVelocity == new Vector2(1f, 2f));
            Assert.Throws<NullReferenceException>(() => { Transform t = collision.transform; }, "no body, no collider");
        }
    }
}

using System;

namespace TavixEngine.Tests
{
    public class Rigidbody2DBindingTests
    {
        static Rigidbody2D NewBody(string name)
        {
            GameObject go = TestObjects.NewGameObject(name);
            return (Rigidbody2D)TestObjects.AddComponent(go, typeof(Rigidbody2D));
        }

        static Vector2 Velocity(Rigidbody2D body)
        {
            Vector2 v;
            body.INTERNAL_get_velocity(out v);
            return v;
        }

        [Test]
        public void VelocityReachesTheBodyAndWithoutOneReadsZero()
        {
            Rigidbody2D body = NewBody("moving");
            Vector2 set = new Vector2(3f, -4f);
            body.INTERNAL_set_velocity(ref set);
            Assert.AreEqual(set, Velocity(body));

            Rigidbody2D idle = NewBody("idle");
            idle.gameObject.SetActive(false);
            body.INTERNAL_set_velocity(ref set);
            idle.INTERNAL_set_velocity(ref set);
            Assert.AreEqual(new Vector2(0f, 0f), Velocity(idle));
            idle.gameObject.SetActive(true);
            Assert.AreEqual(new Vector2(0f, 0f), Velocity(idle));
        }

        [Test]
        public void ADestroyedRigidbodyRaisesNullReference()
        {
            Rigidbody2D body = NewBody("gone");
            Object.DestroyImmediate(body.gameObject);
            Vector2 v = new Vector2(1f, 1f);
            Assert.Throws<NullReferenceException>(() => body.INTERNAL_set_velocity(ref v));
            Assert.Throws<NullReferenceException>(() => Velocity(body));
        }
    }
}

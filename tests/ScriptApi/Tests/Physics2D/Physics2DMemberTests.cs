using System;

namespace TavixEngine.Tests
{
    // The 2D queries' defaults and the body and collider members on the real
    // 2D world. Each test works at a y of its own.
    public class Physics2DMemberTests
    {
        [Test]
        public void RaycastTakesEveryDepthUnlessGivenARange()
        {
            TestPhysics2D.Start();
            Collider2D box = TestPhysics2D.Box("deep", new Vector2(10f, 6000f));
            box.transform.position = new Vector3(10f, 6000f, 5f);
            Vector2 origin = new Vector2(0f, 6000f), right = new Vector2(1f, 0f);

            RaycastHit2D hit = Physics2D.Raycast(origin, right, 100f, -5);
            Assert.AreSame(box, hit.collider);
            Assert.IsTrue(Math.Abs(hit.point.x - 9.5f) < 1e-3f, hit.point.ToString());

            // Outside the range: a record of zeros, the collider null.
            RaycastHit2D miss = Physics2D.Raycast(origin, right, 100f, -5, 0f, 1f);
            Assert.IsNull(miss.collider);
            Assert.IsTrue(miss.point == Vector2.zero && miss.normal == Vector2.zero && miss.fraction == 0f);
            Assert.IsTrue(miss.Equals(default(RaycastHit2D)));

            // The range includes its ends.
            Assert.AreSame(box, Physics2D.Raycast(origin, right, 100f, -5, 5f, 5f).collider);

            RaycastHit2D[] all = Physics2D.RaycastAll(origin, right, 100f, -5);
            Assert.AreEqual(1, all.Length);
            Assert.AreSame(box, all[0].collider);
            RaycastHit2D[] none = Physics2D.RaycastAll(origin, new Vector2(-1f, 0f), 100f, -5);
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
        }

        [Test]
        public void TheDefaultMaskLeavesOutLayerTwo()
        {
            TestPhysics2D.Start();
            Collider2D box = TestPhysics2D.Box("ignored", new Vector2(10f, 6100f));
            box.gameObject.layer = 2;
            Vector2 origin = new Vector2(0f, 6100f), right = new Vector2(1f, 0f);
            Assert.IsNull(Physics2D.Raycast(origin, right, 100f, -5).collider);
            LayerMask everything = -1;
            Assert.AreSame(box, Physics2D.Raycast(origin, right, 100f, everything).collider);
        }

        [Test]
        public void VelocityReadsBackAndCollidersAnswerTheirParentsBody()
        {
            TestPhysics2D.Start();
            GameObject parent = TestObjects.NewGameObject("parent");
            parent.transform.position = new Vector3(0f, 6200f, 0f);
            Rigidbody2D body = (Rigidbody2D)TestObjects.AddComponent(parent, typeof(Rigidbody2D));
            body.velocity = new Vector2(3f, -4f);
            Assert.IsTrue(body.velocity == new Vector2(3f, -4f), body.velocity.ToString());

            Collider2D child = TestPhysics2D.Box("child", new Vector2(0f, 6200f), parent.transform);
            Collider2D loose = TestPhysics2D.Box("loose", new Vector2(50f, 6200f));
            Assert.AreSame(body, child.attachedRigidbody);
            Assert.IsNull(loose.attachedRigidbody);
        }
    }
}

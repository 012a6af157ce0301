using System;

namespace TavixEngine.Tests
{
    // The 2D collision and trigger messages on Mono. Each test works far from
    // the others' objects (x of its own), as objects of earlier tests stay.
    public class ContactMessageTests
    {
        static int Count(string log, string entry)
        {
            int count = 0;
            for (int at = log.IndexOf(entry); at >= 0; at = log.IndexOf(entry, at + 1))
                ++count;
            return count;
        }

        [Test]
        public void TriggerOnTheGroundHearsAKinematicBodyComeAndGo()
        {
            TestPhysics2D.Start();
            TestPhysics2D.Box("zone", new Vector2(1000f, 0f), null, true);
            TestPhysics2D.Box("wall", new Vector2(1000.5f, 0f));
            Collider2D moverBox = TestPhysics2D.Box("mover", new Vector2(990f, 0f));
            Rigidbody2D mover = TestPhysics2D.Body(moverBox);
            TestPhysics2D.SetKinematic(mover, true);
            TestPhysics2D.Step();
            Assert.AreEqual("", ContactRecorder.Take(), "two ground colliders never touch");

            mover.transform.position = new Vector3(999.5f, 0f, 0f);
            TestPhysics2D.Step();
            string log = ContactRecorder.Take();
            Assert.AreEqual(1, Count(log, "zone.TriggerEnter(mover)"), log);
            Assert.AreEqual(1, Count(log, "mover.TriggerEnter(zone)"), log);
            Assert.AreEqual(-1, log.IndexOf("Collision"), "a trigger reports trigger messages only: " + log);
            Assert.AreEqual(-1, log.IndexOf("wall"), "a kinematic body and a solid ground box: " + log);

            TestPhysics2D.Step();
            log = ContactRecorder.Take();
            Assert.AreEqual(1, Count(log, "zone.TriggerStay(mover)"), log);

            mover.transform.position = new Vector3(990f, 0f, 0f);
            TestPhysics2D.Step();
            log = ContactRecorder.Take();
            Assert.AreEqual(1, Count(log, "zone.TriggerExit(mover)"), log);
            Assert.AreEqual(1, Count(log, "mover.TriggerExit(zone)"), log);
        }

        [Test]
        public void ReceiversAndTheCollisionTheyGet()
        {
            TestPhysics2D.Start();
            Collider2D floor = TestPhysics2D.Box("floor", new Vector2(2000f, 0f), null, false, 10f, 1f);
            Collider2D bodyBox = TestPhysics2D.Box("body", new Vector2(2000f, 0.99f));
            Rigidbody2D body = TestPhysics2D.Body(bodyBox);
            Collider2D child = TestPhysics2D.Box("child", new Vector2(2002f, 0.99f), body.transform);
            TestPhysics2D.Step();
            string log = ContactRecorder.Take();
            // One message for rigidbody and collider on one object; a child
            // collider's goes to the rigidbody's object, then the child's.
            Assert.AreEqual(2, Count(log, "body.CollisionEnter(floor)"), log);
            Assert.AreEqual(1, Count(log, "child.CollisionEnter(floor)"), log);
            Assert.IsTrue(log.Contains("body.CollisionEnter(floor) child.CollisionEnter(floor)"), log);
            Assert.AreEqual(1, Count(log, "floor.CollisionEnter(body)"), log);
            Assert.AreEqual(1, Count(log, "floor.CollisionEnter(child)"), log);

            Collision2D seen = ContactRecorder.Collisions["floor<-child"];
            Assert.AreSame(body, seen.rigidbody);
            Assert.AreSame(child, seen.collider);
            Assert.AreSame(body.gameObject, seen.gameObject);
            Assert.AreSame(body.transform, seen.transform);
            Assert.AreEqual(2, seen.contacts.Length);
            Assert.AreSame(floor, seen.contacts[0].collider);
            Assert.AreSame(child, seen.contacts[0].otherCollider);
            // Seen from the floor, the normal points at it (down).
            Assert.IsTrue(seen.contacts[0].normal.y < -0.99f, seen.contacts[0].normal.ToString());
            Assert.IsTrue(seen.enabled);

            Collision2D fromBody = ContactRecorder.Collisions["body<-floor"];
            Assert.IsNull(fromBody.rigidbody);
            Assert.AreSame(floor, fromBody.collider);
            Assert.AreSame(floor.gameObject, fromBody.gameObject);
            Assert.IsTrue(fromBody.contacts[0].normal.y > 0.99f, fromBody.contacts[0].normal.ToString());

            // Asleep, the pair sends no stay.
            TestPhysics2D.Sleep(body);
            TestPhysics2D.Step();
            Assert.AreEqual("", ContactRecorder.Take());

            // Disabling a collider while touching: no exit.
            bodyBox.enabled = false;
            TestPhysics2D.Step();
            log = ContactRecorder.Take();
            Assert.AreEqual(-1, log.IndexOf("Exit"), log);
        }

        [Test]
        public void ADisabledColliderStopsTheOtherSideOnlyWhenChangesStopCallbacks()
        {
            foreach (bool stops in new[] { true, false })
            {
                TestPhysics2D.Start();
                TestPhysics2D.SetChangeStopsCallbacks(stops);
                float x = stops ? 3000f : 3100f;
                TestPhysics2D.Box("ground", new Vector2(x, 0f));
                TestPhysics2D.Body(TestPhysics2D.Box("faller", new Vector2(x, 0.99f)));
                ContactRecorder.DisableOtherOnEnter = true;
                TestPhysics2D.Step();
                string log = ContactRecorder.Take();
                Assert.AreEqual(stops ? 1 : 2, Count(log, "CollisionEnter"), "stops " + stops + ": " + log);
            }
            TestPhysics2D.SetChangeStopsCallbacks(false);
        }
    }
}

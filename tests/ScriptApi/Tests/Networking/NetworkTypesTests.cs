using System;

namespace TavixEngine.Tests
{
    public class NetworkTypesTests
    {
        [Test]
        public void TheUnassignedPlayerIsIndexMinusOne()
        {
            NetworkPlayer unassigned = NetworkPlayer.unassigned;
            NetworkPlayer zero = new NetworkPlayer();
            Assert.AreEqual("-1", unassigned.ToString());
            Assert.IsTrue(unassigned != zero);
            Assert.IsFalse(unassigned.Equals(zero));
            Assert.IsTrue(unassigned.Equals(NetworkPlayer.unassigned));
            Assert.IsFalse(unassigned.Equals(-1));
            Assert.AreEqual((-1).GetHashCode(), unassigned.GetHashCode());
        }

        [Test]
        public void UnassignedViewIDsCompareEqualNatively()
        {
            NetworkViewID a = NetworkViewID.unassigned;
            NetworkViewID b = NetworkViewID.unassigned;
            Assert.IsTrue(a == b);
            Assert.IsFalse(a != b);
            Assert.IsTrue(a.Equals(b));
            Assert.IsFalse(a.Equals("AllocatedID: 0"));
            Assert.AreEqual("AllocatedID: 0", a.ToString());
            Assert.AreEqual(0, a.GetHashCode());
        }

        [Test]
        public void AStreamWithoutItsPackerRaisesCheckPtr()
        {
            BitStream stream = new BitStream();
            int value = 3;
            try
            {
                stream.Serialize(ref value);
                Assert.Fail("no exception");
            }
            catch (NullReferenceException exception)
            {
                Assert.AreEqual("CHECK_PTR", exception.Message);
            }
            try
            {
                bool reading = stream.isReading;
                Assert.Fail("no exception " + reading);
            }
            catch (NullReferenceException exception)
            {
                Assert.AreEqual("CHECK_PTR", exception.Message);
            }
        }

        [Test]
        public void AMessageWithoutAViewGivesNoView()
        {
            NetworkMessageInfo info = new NetworkMessageInfo();
            NetworkView view = null;
            LoggedEntry entry = TestLog.Single(() => view = info.networkView);
            Assert.IsTrue(view == null);
            Assert.AreEqual("No NetworkView is assigned to this NetworkMessageInfo object.", entry.message);
        }
    }
}

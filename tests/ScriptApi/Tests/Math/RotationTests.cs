using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // Quaternion and Matrix4x4 cases that need no native call.
    public class RotationTests
    {
        [Test]
        public void QuaternionInequalityAndMatrixIndexing()
        {
            Quaternion q = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            Quaternion minusQ = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Assert.IsTrue(q != minusQ, "q != -q");
            Quaternion copy = q;
            Assert.IsTrue(!(q != copy), "!(q != its copy)");
            Quaternion nan = new Quaternion(NaN, 0f, 0f, 1f), nanCopy = nan;
            Assert.IsTrue(!(nan != nanCopy) && !(nan == nanCopy), "a NaN quaternion is neither == nor !=");
            Assert.IsTrue(Quaternion.identity.Equals(new Quaternion(0f, 0f, 0f, 1f)), "identity");

            Matrix4x4 m = new Matrix4x4();
            m.m01 = 4f;
            m.m12 = 9f;
            Assert.IsTrue(m[4] == 4f && m[0, 1] == 4f, "position 4 is row 0, column 1");
            Assert.IsTrue(m[1, 2] == 9f && m[9] == 9f, "[1, 2] reads position 9");
            Assert.IsTrue(m[4, 0] == 4f, "[4, 0] reads position 4");
            Assert.IsTrue(Throws(() => { float x = m[16]; }) && Throws(() => { float x = m[-1]; }), "[16] and [-1] throw");
            Assert.IsTrue(Throws(() => { float x = m[3, 3 + 1]; }), "[3, 4] throws");
            Assert.IsTrue(Throws(() => m.GetColumn(4)), "GetColumn(4) throws");
            Assert.IsTrue(!m.Equals(new Vector4()), "a matrix never Equals a vector");
        }
    }
}

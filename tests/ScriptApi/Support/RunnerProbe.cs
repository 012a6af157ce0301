using System;

namespace TavixEngine.Tests
{
    // Not tests: methods the host runs to check that the runner reports what
    // happened (ManagedTestsTests.cpp).
    public class RunnerProbe : IDisposable
    {
        static int s_Disposed;

        public static int CountDisposed()
        {
            return s_Disposed;
        }

        public void Passes()
        {
            Assert.AreEqual(2, 1 + 1);
        }

        public void FailsAnAssertion()
        {
            Assert.AreEqual(3, 1 + 1, "one and one");
        }

        public void Throws()
        {
            throw new InvalidOperationException("thrown on purpose");
        }

        public void Dispose()
        {
            ++s_Disposed;
        }
    }
}

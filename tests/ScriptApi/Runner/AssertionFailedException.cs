using System;

namespace TavixEngine.Tests
{
    // A failed assertion of a test.
    public sealed class AssertionFailedException : Exception
    {
        public AssertionFailedException(string message) : base(message)
        {
        }
    }
}

using System;

namespace TavixEngine.Tests
{
    // Marks a public instance method without parameters of a public class as
    // one test. Each test runs on a new instance of its class; a class that
    // implements IDisposable is disposed after each test.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class TestAttribute : Attribute
    {
    }
}

using System;

namespace TavixEngine.Tests
{
    // The checks of the tests; each failure throws AssertionFailedException
    // with the message (and the caller's note, when given).
    public static class Assert
    {
        public static void Fail(string message)
        {
            throw new AssertionFailedException(message);
        }

        public static void IsTrue(bool condition, string note = null)
        {
            if (!condition)
                Fail(Describe("expected true, was false", note));
        }

        public static void IsFalse(bool condition, string note = null)
        {
            if (condition)
                Fail(Describe("expected false, was true", note));
        }

        // Equal by object.Equals (boxed values compare by value). Engine
        // objects compare with the engine's equality: use IsTrue(a == b) to
        // test that.
        public static void AreEqual(object expected, object actual, string note = null)
        {
            if (!object.Equals(expected, actual))
                Fail(Describe(string.Format("expected <{0}>, was <{1}>", Show(expected), Show(actual)), note));
        }

        public static void AreNotEqual(object notExpected, object actual, string note = null)
        {
            if (object.Equals(notExpected, actual))
                Fail(Describe(string.Format("expected anything but <{0}>", Show(actual)), note));
        }

        // The same reference (no engine equality involved).
        public static void AreSame(object expected, object actual, string note = null)
        {
            if (!object.ReferenceEquals(expected, actual))
                Fail(Describe(string.Format("expected the same object as <{0}>, was <{1}>", Show(expected), Show(actual)), note));
        }

        // A null reference (a destroyed engine object is not one).
        public static void IsNull(object value, string note = null)
        {
            if (!object.ReferenceEquals(value, null))
                Fail(Describe(string.Format("expected a null reference, was <{0}>", Show(value)), note));
        }

        public static void IsNotNull(object value, string note = null)
        {
            if (object.ReferenceEquals(value, null))
                Fail(Describe("expected an object, was a null reference", note));
        }

        // Runs the action, which must throw exactly T; returns the exception.
        public static T Throws<T>(Action action, string note = null) where T : Exception
        {
            try
            {
                action();
            }
            catch (Exception exception)
            {
                if (exception.GetType() == typeof(T))
                    return (T)exception;
                Fail(Describe(string.Format("expected {0}, caught {1}", typeof(T).FullName, exception), note));
            }
            Fail(Describe(string.Format("expected {0}, nothing was thrown", typeof(T).FullName), note));
            return null;
        }

        static string Show(object value)
        {
            if (object.ReferenceEquals(value, null))
                return "null";
            // Engine objects print through a native call, which a destroyed
            // object refuses; their type and instance ID say enough.
            var engineObject = value as Object;
            if (!object.ReferenceEquals(engineObject, null))
                return string.Format("{0} #{1}", value.GetType().FullName, engineObject.GetInstanceID());
            return string.Format("{0} ({1})", value, value.GetType().FullName);
        }

        static string Describe(string failure, string note)
        {
            return note == null ? failure : note + ": " + failure;
        }
    }
}

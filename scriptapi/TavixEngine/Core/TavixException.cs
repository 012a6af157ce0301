using System;
using System.Runtime.Serialization;

namespace TavixEngine
{
    // The engine's own exception, raised by native code for engine-state
    // errors ("TavixException" by name).
    [Serializable]
    public class TavixException : Exception
    {
        const int Result = unchecked((int)0x80004003);

        public TavixException()
            : base("An engine error occurred.")
        {
            HResult = Result;
        }

        public TavixException(string message)
            : base(message)
        {
            HResult = Result;
        }

        public TavixException(string message, Exception innerException)
            : base(message, innerException)
        {
            HResult = Result;
        }

        protected TavixException(SerializationInfo info, StreamingContext context)
            : base(info, context)
        {
        }
    }
}

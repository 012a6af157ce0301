namespace TavixEngine
{
    // The engine assembly's stack-trace utility without SetProjectFolder: a
    // variant assembly built from the engine's other sources for the lookup
    // tests.
    public class StackTraceUtility
    {
        public static string ExtractStackTrace() { return ""; }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            return oldString;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                                out string stackTrace)
        {
            message = "";
            stackTrace = "";
        }
    }
}

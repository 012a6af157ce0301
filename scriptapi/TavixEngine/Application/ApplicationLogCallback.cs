using System;

namespace TavixEngine
{
    public sealed partial class Application
    {
        // Receivers of the log entries native code forwards to scripts: one
        // called only on the main thread, one called on whatever thread logs.
        // No member of the API sets them.
        internal static volatile LogCallback s_LogCallbackHandler;
        internal static volatile LogCallback s_LogCallbackHandlerThreaded;

        // Called by native code by name for each forwarded log entry.
        internal static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread)
            {
                LogCallback handler = s_LogCallbackHandler;
                if (handler != null)
                    handler(logString, stackTrace, type);
            }
            LogCallback threaded = s_LogCallbackHandlerThreaded;
            if (threaded != null)
                threaded(logString, stackTrace, type);
        }
    }
}

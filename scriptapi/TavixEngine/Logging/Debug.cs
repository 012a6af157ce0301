using System;

namespace TavixEngine
{
    // Script-side logging through a replaceable logger: every call goes
    // through the ILogger and ILogHandler interfaces, so a script may replace
    // the default logger's handler. isDebugBuild is in the generated part.
    public static partial class Debug
    {
        static readonly ILogger s_Logger = new Logger(new DebugLogHandler());

        public static ILogger logger
        {
            get { return s_Logger; }
        }

        public static void Log(object message)
        {
            s_Logger.Log(LogType.Log, message);
        }

        public static void Log(object message, Object context)
        {
            s_Logger.Log(LogType.Log, message, context);
        }

        public static void LogError(object message)
        {
            s_Logger.Log(LogType.Error, message);
        }

        public static void LogError(object message, Object context)
        {
            s_Logger.Log(LogType.Error, message, context);
        }

        public static void LogWarning(object message)
        {
            s_Logger.Log(LogType.Warning, message);
        }

        public static void LogWarning(object message, Object context)
        {
            s_Logger.Log(LogType.Warning, message, context);
        }

        public static void LogException(Exception exception)
        {
            s_Logger.LogException(exception, null);
        }

        public static void LogException(Exception exception, Object context)
        {
            s_Logger.LogException(exception, context);
        }
    }
}

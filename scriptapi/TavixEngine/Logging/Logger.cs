using System;

namespace TavixEngine
{
    // Passes messages the filter allows on to its handler.
    public class Logger : ILogger
    {
        const string NullMessage = "Null";
        const string PlainFormat = "{0}";

        public Logger(ILogHandler logHandler)
        {
            this.logHandler = logHandler;
            logEnabled = true;
            filterLogType = LogType.Log;
        }

        public ILogHandler logHandler { get; set; }
        public bool logEnabled { get; set; }
        public LogType filterLogType { get; set; }

        public bool IsLogTypeAllowed(LogType logType)
        {
            if (!logEnabled)
                return false;
            return logType == LogType.Exception || logType <= filterLogType;
        }

        static string GetString(object message)
        {
            return message != null ? message.ToString() : NullMessage;
        }

        public void Log(LogType logType, object message)
        {
            if (IsLogTypeAllowed(logType))
                logHandler.LogFormat(logType, null, PlainFormat, new object[] { GetString(message) });
        }

        public void Log(LogType logType, object message, Object context)
        {
            if (IsLogTypeAllowed(logType))
                logHandler.LogFormat(logType, context, PlainFormat, new object[] { GetString(message) });
        }

        public void LogFormat(LogType logType, Object context, string format, params object[] args)
        {
            if (IsLogTypeAllowed(logType))
                logHandler.LogFormat(logType, context, format, args);
        }

        public void LogException(Exception exception, Object context)
        {
            if (logEnabled)
                logHandler.LogException(exception, context);
        }
    }
}

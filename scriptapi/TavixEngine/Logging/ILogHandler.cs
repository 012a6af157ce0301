using System;

namespace TavixEngine
{
    // Where formatted log messages and exceptions go.
    public interface ILogHandler
    {
        void LogFormat(LogType logType, Object context, string format, params object[] args);
        void LogException(Exception exception, Object context);
    }
}

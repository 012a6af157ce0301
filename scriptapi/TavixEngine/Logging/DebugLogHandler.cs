using System;

namespace TavixEngine
{
    // The default log handler: formats the text and hands it to the engine's
    // log routine.
    internal sealed partial class DebugLogHandler : ILogHandler
    {
        public void LogFormat(LogType logType, Object context, string format, params object[] args)
        {
            Internal_Log(logType, string.Format(format, args), context);
        }

        public void LogException(Exception exception, Object context)
        {
            Internal_LogException(exception, context);
        }
    }
}

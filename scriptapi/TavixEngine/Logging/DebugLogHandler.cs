using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // The default log handler: formats the text and hands it to the engine's
    // log routine.
    internal sealed class DebugLogHandler : ILogHandler
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(LogType level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object obj);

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

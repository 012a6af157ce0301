namespace TavixEngine
{
    // A receiver of log entries: the message, its stack trace and its type.
    public delegate void LogCallback(string condition, string stackTrace, LogType type);
}

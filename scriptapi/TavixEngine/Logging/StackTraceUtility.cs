using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace TavixEngine
{
    // Formats script stack traces for log entries. Native code calls
    // SetProjectFolder, ExtractStackTrace, PostprocessStacktrace and
    // ExtractStringFromExceptionInternal by name.
    //
    // Two formats meet here. Frames this class captures itself read
    //   Namespace.Class:Method(ParameterType, ...) (at file:line)
    // and traces of thrown exceptions arrive in the runtime's form
    //   at Namespace.Class.Method (ParameterType name) [0x0001c] in /path/file.cs:12
    // which PostprocessStacktrace brings to
    //   Namespace.Class.Method (ParameterType name) (at /path/file.cs:12)
    public static class StackTraceUtility
    {
        static string projectFolder = "";

        // Frames of the runtime's own call machinery, never shown.
        const string SkipMarker = "at (wrapper ";
        // With stripping on, the trace ends at the runtime's reflection
        // invoke (scripts called by name through SetupCoroutine).
        const string EndMarker = "at System.Reflection.RuntimeMethodInfo.Invoke";
        // An engine frame keeps its name but not its location.
        const string CutMarker = " (at ";
        static readonly string[] DropMarkers =
        {
            "StackTraceUtility:ExtractStackTrace",
            "StackTraceUtility:ExtractStringFromException",
            "TavixEngine.DebugLogHandler:"
        };
        const string InternalFrameMarker = "(";
        const string ClosingBracketMarker = ")";
        const string FramePrefix = "at ";
        const string OffsetMarker = "[0x";
        // A frame without symbols: "  in <filename unknown>:0" or, from this
        // runtime, "  in <module version id>:0" (what the offset's removal
        // leaves of " [0x....] in <...>:0").
        const string FilePositionMarker = "  in <";
        const string FilePositionEnd = ">:0";
        // What is left of " [0x....] in " once the offset is gone.
        const string LocationMarker = "  in ";
        const string LocationPrefix = " (at ";
        const string RethrowMarker = "Rethrow as ";

        // Namespaces of frames that belong to the engine or the runtime.
        static readonly string[] SystemPrefixes =
        {
            "TavixEngine.", "System.", "Mono.", "at TavixEngine.", "at System.", "at Mono."
        };

        // Runtime-internal classes whose frames show no file location.
        static readonly string[,] ExcludedClasses =
        {
            { "TavixEngine", "Debug" },
            { "TavixEngine", "Logger" },
            { "TavixEngine", "DebugLogHandler" },
            { "TavixEngine", "StackTraceUtility" }
        };

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return ExtractFormattedStackTrace(trace);
        }

        internal static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            foreach (string prefix in SystemPrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        static bool IsExcludedClass(Type type)
        {
            for (int i = 0; i < ExcludedClasses.GetLength(0); i++)
            {
                if (type.Namespace == ExcludedClasses[i, 0] && type.Name == ExcludedClasses[i, 1])
                    return true;
            }
            return false;
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type classType = method.DeclaringType;
                if (classType == null)
                    continue;

                string nameSpace = classType.Namespace;
                if (!string.IsNullOrEmpty(nameSpace))
                {
                    builder.Append(nameSpace);
                    builder.Append(".");
                }
                builder.Append(classType.Name);
                builder.Append(":");
                builder.Append(method.Name);
                builder.Append("(");
                ParameterInfo[] parameters = method.GetParameters();
                for (int j = 0; j < parameters.Length; j++)
                {
                    if (j > 0)
                        builder.Append(", ");
                    builder.Append(parameters[j].ParameterType.Name);
                }
                builder.Append(")");

                string file = frame.GetFileName();
                if (file != null && !IsExcludedClass(classType))
                {
                    builder.Append(LocationPrefix);
                    if (projectFolder.Length > 0 && file.StartsWith(projectFolder, StringComparison.Ordinal))
                        file = file.Substring(projectFolder.Length);
                    builder.Append(file);
                    builder.Append(":");
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(")");
                }
                builder.Append("\n");
            }
            return builder.ToString();
        }

        static bool HasDropMarker(string line)
        {
            foreach (string marker in DropMarkers)
            {
                if (line.IndexOf(marker, StringComparison.Ordinal) >= 0)
                    return true;
            }
            return false;
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;

            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(SkipMarker, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation)
                {
                    if (line.StartsWith(EndMarker, StringComparison.Ordinal))
                        break;
                    if (i < lines.Length - 1 && IsSystemStacktraceType(line))
                    {
                        if (IsSystemStacktraceType(lines[i + 1]))
                            continue;
                        int cut = line.IndexOf(CutMarker, StringComparison.Ordinal);
                        if (cut != -1)
                            line = line.Substring(0, cut);
                    }
                }
                if (HasDropMarker(line))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(InternalFrameMarker, StringComparison.Ordinal) &&
                    line.EndsWith(ClosingBracketMarker, StringComparison.Ordinal))
                    continue;

                if (line.StartsWith(FramePrefix, StringComparison.Ordinal))
                    line = line.Substring(FramePrefix.Length);
                int offset = line.IndexOf(OffsetMarker, StringComparison.Ordinal);
                int closing = offset != -1 ? line.IndexOf("]", offset, StringComparison.Ordinal) : -1;
                if (offset != -1 && closing > offset)
                    line = line.Remove(offset, closing - offset + 1);
                int unknownFile = line.IndexOf(FilePositionMarker, StringComparison.Ordinal);
                if (unknownFile != -1 && line.EndsWith(FilePositionEnd, StringComparison.Ordinal))
                    line = line.Substring(0, unknownFile);
                if (projectFolder.Length > 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');

                int location = line.LastIndexOf(LocationMarker, StringComparison.Ordinal);
                if (location != -1)
                {
                    line = line.Remove(location, LocationMarker.Length);
                    line = line.Insert(location, LocationPrefix);
                    line = line + ")";
                }
                builder.Append(line);
                builder.Append("\n");
            }
            return builder.ToString();
        }

        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                                out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with a null exception");
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string traceString = "";
            while (exception != null)
            {
                if (traceString.Length == 0)
                    traceString = exception.StackTrace ?? "";
                else
                    traceString = exception.StackTrace + "\n" + traceString;

                string errorMessage = exception.GetType().Name;
                string exceptionMessage = exception.Message ?? "";
                if (exceptionMessage.Trim().Length != 0)
                    errorMessage += ": " + exceptionMessage;
                message = errorMessage;
                if (exception.InnerException != null)
                    traceString = RethrowMarker + errorMessage + "\n" + traceString;
                exception = exception.InnerException;
            }
            builder.Append(traceString + "\n");
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }
    }
}

using System;

namespace TavixEngine
{
    // Reports exceptions that no script caught. Native code calls
    // RegisterUECatcher once the script assemblies are loaded.
    internal sealed partial class UnhandledExceptionHandler
    {
        static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        internal static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception e = args.ExceptionObject as Exception;
            if (e != null)
                PrintException("Unhandled Exception: ", e);
            NativeUnhandledExceptionHandler();
        }

        internal static void PrintException(string title, Exception e)
        {
            Debug.LogError(title + e.ToString());
            if (e.InnerException != null)
                PrintException("Inner Exception: ", e.InnerException);
        }
    }
}

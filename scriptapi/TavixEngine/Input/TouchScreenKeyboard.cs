using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The on-screen keyboard. An instance holds its native keyboard in m_Ptr;
    // members of a keyboard that is gone answer the natives' defaults.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class TouchScreenKeyboard
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public TouchScreenKeyboard(string text, int keyboardType, bool autocorrection, bool multiline, bool secure,
                                   bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments =
                new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = (uint)keyboardType;
            arguments.autocorrection = autocorrection ? 1u : 0u;
            arguments.multiline = multiline ? 1u : 0u;
            arguments.secure = secure ? 1u : 0u;
            arguments.alert = alert ? 1u : 0u;
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        // The base finaliser runs even when Destroy throws; the exception
        // then continues.
        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        public static TouchScreenKeyboard Open(string text, int keyboardType, bool autocorrection, bool multiline,
                                               bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        public static TouchScreenKeyboard Open(string text, int keyboardType, bool autocorrection, bool multiline,
                                               bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        public static TouchScreenKeyboard Open(string text, int keyboardType, bool autocorrection, bool multiline)
        {
            return Open(text, keyboardType, autocorrection, multiline, false, false, "");
        }

        public static bool isSupported
        {
            get { return IsSupportedOn((int)Application.platform); }
        }

        // The platforms with an on-screen keyboard, by runtime platform number.
        internal static bool IsSupportedOn(int platform)
        {
            switch (platform)
            {
                case 8:
                case 11:
                case 21:
                case 22:
                case 23:
                case 26:
                case 30:
                case 31:
                    return true;
                default:
                    return false;
            }
        }
    }
}

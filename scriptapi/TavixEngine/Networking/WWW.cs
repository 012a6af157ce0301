using System;
using System.Runtime.InteropServices;
using System.Text;

namespace TavixEngine
{
    // One HTTP download of the web-request layer (its natives: InitWWW,
    // bytes, error, DestroyWWW), and the escaping of text for a URL query.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WWW : IDisposable
    {
        // The native download's address, written by InitWWW, cleared by DestroyWWW.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // Starts a GET request for the URL.
        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        // Releases the download at once, cancelling a transfer still running;
        // a second call does nothing.
        public void Dispose()
        {
            DestroyWWW(true);
        }

        // Releases the download without cancelling; the base finaliser runs
        // afterwards whatever the release raised.
        ~WWW()
        {
            DestroyWWW(false);
        }

        public static Encoding DefaultEncoding
        {
            get { return Encoding.ASCII; }
        }

        public static string EscapeURL(string s)
        {
            return EscapeURL(s, Encoding.UTF8);
        }

        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return UrlEscaper.UrlEncode(s, e);
        }
    }
}

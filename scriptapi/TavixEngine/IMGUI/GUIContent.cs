using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What a control shows: a text, an image and a tooltip. Native code reads
    // the three fields directly when it draws or measures a content.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        // The shared temporaries of the controls: valid until the next Temp of
        // their kind, cleared at the end of every GUI pass.
        static readonly GUIContent s_Text = new GUIContent();
        static readonly GUIContent s_Image = new GUIContent();
        static readonly GUIContent s_TextImage = new GUIContent();

        public static GUIContent none = new GUIContent("");

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Tooltip = "";
            return s_Text;
        }

        internal static GUIContent Temp(Texture image)
        {
            s_Image.m_Image = image;
            s_Image.m_Tooltip = "";
            return s_Image;
        }

        internal static void ClearStaticCache()
        {
            s_Text.m_Text = null;
            s_Text.m_Tooltip = "";
            s_Image.m_Image = null;
            s_Image.m_Tooltip = "";
            s_TextImage.m_Text = null;
            s_TextImage.m_Image = null;
        }
    }
}

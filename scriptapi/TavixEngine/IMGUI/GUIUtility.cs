using System;

namespace TavixEngine
{
    // The GUI pass's own state as scripts reach it.
    public static partial class GUIUtility
    {
        // The kind of default skin the current pass asked for.
        internal static int s_SkinMode;

        // GUI calls draw into and read the state of a running GUI pass only.
        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException(ScriptApiTexts.GUIOutsidePass);
        }

        internal static GUISkin GetDefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode);
        }
    }
}

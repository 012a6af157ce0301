using System;

namespace TavixEngine
{
    // The GUI pass's own state as scripts reach it, and the brackets the
    // native pass puts around every OnGUI call.
    public static partial class GUIUtility
    {
        const int kLayoutEvent = 8;

        // The kind of default skin the current pass asked for.
        internal static int s_SkinMode;
        // The instance ID of the script whose OnGUI runs.
        internal static int s_OwnerID;

        public static float pixelsPerPoint
        {
            get { return Internal_GetPixelsPerPoint(); }
        }

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
        }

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

        // Before a script's OnGUI (the native pass has raised the GUI depth).
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OwnerID = instanceID;
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectIDList(instanceID, false);
                GUILayoutUtility.Begin(instanceID);
            }
            GUI.changed = false;
        }

        // After a script's OnGUI: the layout of a Layout event (1 within the
        // screen as the tree allows, 2 the whole screen), the script's own
        // cache selected again and the content temporaries cleared; the native
        // end of the pass runs whatever happened.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                if ((int)Event.current.type == kLayoutEvent)
                {
                    switch (layoutType)
                    {
                        case 1:
                            GUILayoutUtility.Layout();
                            break;
                        case 2:
                            GUILayoutUtility.LayoutFromScreen();
                            break;
                    }
                }
                GUILayoutUtility.SelectIDList(s_OwnerID, false);
                GUIContent.ClearStaticCache();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // When OnGUI threw: true (the pass ended in order) for a GUIExitException
        // or one wrapped once; false for anything else, which the caller logs.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIExitException) && !(exception.InnerException is GUIExitException))
                return false;
            Internal_ExitGUI();
            return true;
        }
    }
}

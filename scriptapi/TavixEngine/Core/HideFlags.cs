using System;

namespace TavixEngine
{
    // An engine object's hide flags: six bits the engine keeps in the
    // object's header and hands back unchanged.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        // Not listed in editing tools' object lists.
        HiddenInLists = 1,
        // Not shown in editing tools' property views.
        HiddenInEditors = 2,
        // Not saved by editing tools; also left out of every search by type.
        NotSavedInEditor = 4,
        // Not editable in editing tools.
        NotEditable = 8,
        // Not written into built data.
        NotSavedInBuild = 16,
        // Kept when unused assets are unloaded.
        KeptWhenUnused = 32,
        NotSaved = NotSavedInEditor | NotSavedInBuild | KeptWhenUnused,
        HiddenAndNotSaved = HiddenInLists | NotSaved | NotEditable,
    }
}

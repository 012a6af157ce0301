namespace TavixEngine.UI
{
    // The texts the UI library's own code logs or throws with.
    internal static class UITexts
    {
        // The ready-made controls' object names, one per role (a button's and
        // a toggle's root name is also their label's text), and their texts.
        public const string kControlPanel = "Panel";
        public const string kControlButton = "Button";
        public const string kControlText = "Text";
        public const string kControlImage = "Image";
        public const string kControlRawImage = "Raw Image";
        public const string kControlSlider = "Slider";
        public const string kControlScrollbar = "Scrollbar";
        public const string kControlToggle = "Toggle";
        public const string kControlInputField = "Input Field";
        public const string kControlDropdown = "Drop-down";
        public const string kControlScrollView = "Scroll View";
        public const string kControlBackground = "Background";
        public const string kControlFillArea = "Fill Area";
        public const string kControlFill = "Fill";
        public const string kControlHandleArea = "Handle Area";
        public const string kControlHandle = "Handle";
        public const string kControlSlidingArea = "Sliding Area";
        public const string kControlCheckmark = "Check Mark";
        public const string kControlLabel = "Label";
        public const string kControlPlaceholder = "Placeholder";
        public const string kControlArrow = "Arrow";
        public const string kControlTemplate = "Template";
        public const string kControlViewport = "Viewport";
        public const string kControlContent = "Content";
        public const string kControlItem = "Item";
        public const string kControlItemBackground = "Item Background";
        public const string kControlItemCheckmark = "Item Check Mark";
        public const string kControlItemLabel = "Item Label";
        public const string kControlHorizontalScrollbar = "Horizontal Scrollbar";
        public const string kControlVerticalScrollbar = "Vertical Scrollbar";
        public const string kControlDefaultText = "New text";
        public const string kControlPlaceholderText = "Type here...";
        public const string kControlOptionA = "First option";
        public const string kControlOptionB = "Second option";
        public const string kControlOptionC = "Third option";
        public const string kAlreadyReleasedToPool =
            "Internal error: the object is already released to this pool; the second release is ignored.";
        public const string kIndexedSetInsert =
            "An IndexedSet keeps no order: inserting at a position is meaningless. Use Add or AddUnique.";
        public const string kIndexedSetEnumeration =
            "An IndexedSet cannot be enumerated: walk it by index from 0 to Count - 1.";
        public const string kIndexedSetDuplicate = "The item is already in the IndexedSet.";
        public const string kIndexedSetIndex = "The index is outside the IndexedSet: it must be at least 0 and less than Count.";
        public const string kTweenRunnerWithoutContainer =
            "The tween runner has no behaviour to run its coroutine on: call Init with a live MonoBehaviour first.";
        public const string kGraphicRebuildDuringGraphicPass =
            "{0} asked for a graphic rebuild while the graphic rebuilds run; refused: ask again after this frame's pass.";
        public const string kUnregisterDuringRebuild =
            "{0} cannot leave the rebuild queue while its rebuilds run; it stays queued until the pass ends.";
        public const string kTooManyVertices =
            "A UI mesh holds at most 64999 vertices (the limit is 65000); the mesh is left empty.";
        public const string kImageUnreadableHitTest =
            "The image's alpha hit test cannot read its sprite's texture ({0}); the point counts as a hit. Make the texture readable, or set eventAlphaThreshold to 1.";
        public const string kTouchModuleSimulating = "Input: the left mouse button, standing in for one touch";
        public const string kTouchModuleTouches = "Input: touches";
        public const string kDropdownNoTemplate =
            "The drop-down has no template: assign the rect transform of an inactive child holding the item toggle.";
        public const string kDropdownNoItemToggle =
            "The drop-down's template needs a toggle for its item row below the template, not on the template itself.";
        public const string kDropdownItemParentNotRect =
            "The parent of the drop-down template's item toggle must have a RectTransform.";
        public const string kDropdownItemTextOutside =
            "The drop-down's item text must be the template's item toggle or sit below it.";
        public const string kDropdownItemImageOutside =
            "The drop-down's item image must be the template's item toggle or sit below it.";
        // Names of the objects a shown drop-down makes: the list, its
        // blocker, and its rows ("Row 0: text").
        public const string kDropdownListName = "Option List";
        public const string kDropdownBlockerName = "Option List Blocker";
        public const string kDropdownItemPrefix = "Row ";
        public const string kDropdownItemSeparator = ": ";
        public const string kToggleNotInGroup = "The toggle {0} is not a member of the toggle group {1}.";
    }
}

using System;
using TavixEngine.Sprites;

namespace TavixEngine.UI
{
    // The sprites the ready-made controls are drawn with. Any of them may be
    // null (factories run in the player too): the image then draws a plain
    // rectangle in its colour.
    [Serializable]
    public struct ControlSprites
    {
        // Button, slider fill, scrollbar handle, toggle box, drop-down box and list.
        public Sprite standard;
        // Panel, slider and scrollbar tracks, scroll view.
        public Sprite background;
        public Sprite inputField;
        // Slider handle.
        public Sprite knob;
        // Toggle and drop-down item check marks.
        public Sprite checkmark;
        // Drop-down arrow.
        public Sprite dropdown;
        // Drop-down and scroll view viewports.
        public Sprite mask;
    }
}

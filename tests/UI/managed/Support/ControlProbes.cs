using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The host's recording stand-ins for the animator's trigger natives
    // (tests/UI/AnimatorFakes.cpp).
    public static class AnimatorFakes
    {
        // Clears the log; the animators answer a controller or none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset(bool hasController);

        // "reset Normal|...|set Pressed" since the last take.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();
    }

    // A selectable that logs each state it is asked to show ("Pressed",
    // "Normal!" when instant), then shows it.
    public class RecordingSelectable : Selectable
    {
        public readonly List<string> shown = new List<string>();

        public string Take()
        {
            string text = string.Join("|", shown);
            shown.Clear();
            return text;
        }

        protected override void ApplyState(SelectionState state, bool instant)
        {
            shown.Add(state + (instant ? "!" : ""));
            base.ApplyState(state, instant);
        }

        public void Apply(SelectionState state, bool instant)
        {
            ApplyState(state, instant);
        }

        public void ClearInstantly()
        {
            ClearStateInstantly();
        }
    }
}

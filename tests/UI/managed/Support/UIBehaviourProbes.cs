using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Records which of the UI messages reached its overrides.
    public class MessageRecorder : UIBehaviour
    {
        public readonly List<string> calls = new List<string>();

        protected override void OnRectTransformDimensionsChange()
        {
            calls.Add("OnRectTransformDimensionsChange");
        }

        protected override void OnBeforeTransformParentChanged()
        {
            calls.Add("OnBeforeTransformParentChanged");
        }

        protected override void OnTransformParentChanged()
        {
            calls.Add("OnTransformParentChanged");
        }

        protected override void OnCanvasGroupChanged()
        {
            calls.Add("OnCanvasGroupChanged");
        }

        protected override void OnCanvasHierarchyChanged()
        {
            calls.Add("OnCanvasHierarchyChanged");
        }
    }

    // A subclass of the recorder that overrides again and calls the base, as
    // components deeper in the library do.
    public class DerivedMessageRecorder : MessageRecorder
    {
        protected override void OnCanvasGroupChanged()
        {
            calls.Add("Derived.OnCanvasGroupChanged");
            base.OnCanvasGroupChanged();
        }
    }

    // A UI behaviour with no overrides at all.
    public class PlainUIBehaviour : UIBehaviour
    {
    }
}

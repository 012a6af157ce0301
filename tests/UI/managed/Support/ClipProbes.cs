using System.Collections.Generic;
using System.Reflection;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A maskable graphic that records what its clipper hands it.
    public class ClipRecordingGraphic : MaskableGraphic
    {
        public readonly List<string> record = new List<string>();
        public Rect lastClipRect;
        public bool lastValid;

        public override void SetClipRect(Rect clipRect, bool validRect)
        {
            record.Add("SetClipRect " + clipRect + " " + validRect);
            lastClipRect = clipRect;
            lastValid = validRect;
            base.SetClipRect(clipRect, validRect);
        }

        public override void Cull(Rect clipRect, bool validRect)
        {
            record.Add("Cull " + clipRect + " " + validRect);
            base.Cull(clipRect, validRect);
        }
    }

    public static class ClipProbes
    {
        public static List<IClippable> Targets(RectMask2D mask)
        {
            return (List<IClippable>)typeof(RectMask2D)
                .GetField("m_ClipTargets", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(mask);
        }
    }
}

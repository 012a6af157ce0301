using System;
using System.Collections.Generic;
using System.Reflection;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The tracker's map and the font event's listeners, which the library
    // keeps to itself, and a font rebuild raised as the engine raises it.
    public static class FontProbes
    {
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public;

        public static Dictionary<Font, List<Text>> Tracked()
        {
            return (Dictionary<Font, List<Text>>)typeof(FontUpdateTracker).GetField("m_Tracked", kStatic)
                .GetValue(null);
        }

        public static Delegate RebuiltListeners()
        {
            return (Delegate)typeof(Font).GetField("fontTextureRebuilt", kStatic).GetValue(null);
        }

        // A clean slate: no tracked text, no listener (texts of earlier
        // tests may have been destroyed after their fonts).
        public static void Reset()
        {
            Tracked().Clear();
            typeof(Font).GetField("fontTextureRebuilt", kStatic).SetValue(null, null);
        }

        public static void RaiseRebuilt(Font font)
        {
            typeof(Font).GetMethod("InvokeTextureRebuilt_Internal", kStatic).Invoke(null, new object[] { font });
        }
    }

    // A text whose geometry rebuilds are counted.
    public class CountingText : Text
    {
        public int geometryUpdates;

        protected override void UpdateGeometry()
        {
            geometryUpdates++;
            base.UpdateGeometry();
        }

        public void Populate(VertexHelper vh)
        {
            OnPopulateMesh(vh);
        }
    }
}

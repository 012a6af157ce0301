using System;
using System.Collections.Generic;
using TavixEngine.Experimental.Director;

namespace TavixEngine.Tests
{
    // Playable subclasses that record their callbacks into CallLog.
    public class RecordsTimeAndState : Playable
    {
        public override void OnSetTime(float localTime) { CallLog.Add("SetTime " + localTime.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        public override void OnSetPlayState(PlayState newState) { CallLog.Add("SetState " + newState); }
    }

    public class OnlyProcessFrame : Playable
    {
        public override void ProcessFrame(FrameData info, object playerData) { CallLog.Add("Process"); }
    }

    public class NoPlayableCallbacks : Playable
    {
    }

    // Records both frame callbacks with the frame's clock.
    public class RecordsFrames : Playable
    {
        public string name;

        public override void PrepareFrame(FrameData info)
        {
            CallLog.Add("Prepare " + name + " " + info.updateId + " " +
                        info.time.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture));
        }

        public override void ProcessFrame(FrameData info, object playerData)
        {
            CallLog.Add("Process " + name + " " + (playerData == null ? "none" : playerData.ToString()));
        }
    }

    public class ThrowsInPrepareFrame : Playable
    {
        public override void PrepareFrame(FrameData info) { throw new InvalidOperationException("prepare failed"); }
    }

    // The trees the frame tests of DirectorFrameTests.cpp play.
    public static class DirectorFixtures
    {
        static Playable s_Parent;
        static Playable s_Child;

        // root <- thrower, root <- leaf: the thrower comes first.
        public static Playable RecordingTree()
        {
            var root = new RecordsFrames { name = "root" };
            var leaf = new RecordsFrames { name = "leaf" };
            Playable.Connect(new ThrowsInPrepareFrame(), root);
            Playable.Connect(leaf, root);
            return root;
        }

        // A parent whose only input is released at once.
        public static void ReleaseChildOfParent()
        {
            s_Parent = new NoPlayableCallbacks();
            s_Child = new NoPlayableCallbacks();
            Playable.Connect(s_Child, s_Parent);
            s_Child.Dispose();
        }

        // Whether the parent's input slot still holds the released node.
        public static bool ParentStillHoldsChild()
        {
            return (object)s_Parent.GetInput(0) != null;
        }

        public static void Clear()
        {
            if ((object)s_Parent != null)
                s_Parent.Dispose();
            s_Parent = null;
            s_Child = null;
        }
    }
}

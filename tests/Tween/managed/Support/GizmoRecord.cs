using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // One gizmo line as the host's recorder saw it (tests/Tween/GizmoRecorder.h).
    public struct RecordedLine
    {
        public Vector3 from;
        public Vector3 to;
        public Color color;
    }

    // The lines drawn since the test began, each with the colour set then.
    public static class GizmoRecord
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Count();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_GetLine(int index, out Vector3 from, out Vector3 to, out Color color);

        public static RecordedLine Line(int index)
        {
            var line = new RecordedLine();
            if (!INTERNAL_GetLine(index, out line.from, out line.to, out line.color))
                Assert.Fail("no gizmo line " + index + " of " + Count());
            return line;
        }
    }
}

using System.Runtime.CompilerServices;

namespace TavixBench
{
    // The bound members scripts call most, each read once per element and
    // pass; the loop through a bound member that does nothing is the baseline.
    public static class BoundMembers
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern TavixEngine.Transform Empty(TavixEngine.Component component);

        public static int Transform(TavixEngine.Component[] components, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < components.Length; ++i)
                {
                    if ((object)components[i].transform != null)
                        ++hits;
                }
            }
            return hits;
        }

        public static int ActiveSelf(TavixEngine.GameObject[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if (objects[i].activeSelf)
                        ++hits;
                }
            }
            return hits;
        }

        public static int EmptyMember(TavixEngine.Component[] components, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < components.Length; ++i)
                {
                    if ((object)Empty(components[i]) != null)
                        ++hits;
                }
            }
            return hits;
        }
    }
}

using System;

namespace TavixBench
{
    // The engine object tests script code makes most: each loop tests every
    // element of the array once per pass and counts the hits, so no test can
    // be hoisted out of the loop; the ReferenceEquals loop is the baseline.
    public static class ObjectEquality
    {
        public static int EqualsNull(TavixEngine.Object[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if (objects[i] == null)
                        ++hits;
                }
            }
            return hits;
        }

        public static int NotEqualsNull(TavixEngine.Object[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if (objects[i] != null)
                        ++hits;
                }
            }
            return hits;
        }

        public static int Truth(TavixEngine.Object[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if (objects[i])
                        ++hits;
                }
            }
            return hits;
        }

        public static int ReferenceNull(TavixEngine.Object[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if (ReferenceEquals(objects[i], null))
                        ++hits;
                }
            }
            return hits;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}

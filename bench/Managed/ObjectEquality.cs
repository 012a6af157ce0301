using System;

namespace TavixBench
{
    // The engine object tests script code makes most: each loop tests every
    // element of the array once per pass and counts the hits, so no test can
    // be hoisted out of the loop; the ReferenceEquals loop is the baseline.
    //
    // Where the JIT happens to place a loop this small moves its time by up
    // to 2x from one process to the next (one layout ran the baseline at 150
    // us, another at 300), which swamped the differences being measured. So
    // each loop exists as eight copies, one per empty struct type argument
    // (the JIT compiles each instantiation on its own, at its own address),
    // and each call shares its passes among them: every case is timed over
    // eight placements instead of one.
    public static class ObjectEquality
    {
        struct P0 {}
        struct P1 {}
        struct P2 {}
        struct P3 {}
        struct P4 {}
        struct P5 {}
        struct P6 {}
        struct P7 {}

        const int kCopies = 8;

        public static int EqualsNull(TavixEngine.Object[] objects, int passes)
        {
            int each = passes / kCopies;
            return EqualsNullLoop<P0>(objects, passes - each * (kCopies - 1)) + EqualsNullLoop<P1>(objects, each)
                + EqualsNullLoop<P2>(objects, each) + EqualsNullLoop<P3>(objects, each)
                + EqualsNullLoop<P4>(objects, each) + EqualsNullLoop<P5>(objects, each)
                + EqualsNullLoop<P6>(objects, each) + EqualsNullLoop<P7>(objects, each);
        }

        public static int NotEqualsNull(TavixEngine.Object[] objects, int passes)
        {
            int each = passes / kCopies;
            return NotEqualsNullLoop<P0>(objects, passes - each * (kCopies - 1)) + NotEqualsNullLoop<P1>(objects, each)
                + NotEqualsNullLoop<P2>(objects, each) + NotEqualsNullLoop<P3>(objects, each)
                + NotEqualsNullLoop<P4>(objects, each) + NotEqualsNullLoop<P5>(objects, each)
                + NotEqualsNullLoop<P6>(objects, each) + NotEqualsNullLoop<P7>(objects, each);
        }

        public static int Truth(TavixEngine.Object[] objects, int passes)
        {
            int each = passes / kCopies;
            return TruthLoop<P0>(objects, passes - each * (kCopies - 1)) + TruthLoop<P1>(objects, each)
                + TruthLoop<P2>(objects, each) + TruthLoop<P3>(objects, each)
                + TruthLoop<P4>(objects, each) + TruthLoop<P5>(objects, each)
                + TruthLoop<P6>(objects, each) + TruthLoop<P7>(objects, each);
        }

        public static int ReferenceNull(TavixEngine.Object[] objects, int passes)
        {
            int each = passes / kCopies;
            return ReferenceNullLoop<P0>(objects, passes - each * (kCopies - 1)) + ReferenceNullLoop<P1>(objects, each)
                + ReferenceNullLoop<P2>(objects, each) + ReferenceNullLoop<P3>(objects, each)
                + ReferenceNullLoop<P4>(objects, each) + ReferenceNullLoop<P5>(objects, each)
                + ReferenceNullLoop<P6>(objects, each) + ReferenceNullLoop<P7>(objects, each);
        }

        static int EqualsNullLoop<Copy>(TavixEngine.Object[] objects, int passes) where Copy : struct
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

        static int NotEqualsNullLoop<Copy>(TavixEngine.Object[] objects, int passes) where Copy : struct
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

        static int TruthLoop<Copy>(TavixEngine.Object[] objects, int passes) where Copy : struct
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

        static int ReferenceNullLoop<Copy>(TavixEngine.Object[] objects, int passes) where Copy : struct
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

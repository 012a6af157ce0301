// The Animator's parameter calls from a managed loop
// (bench/animator_calls.cpp).
namespace TavixBench
{
    public static class AnimatorCalls
    {
        public static int SetBools(TavixEngine.Animator animator, int count)
        {
            for (int i = 0; i < count; ++i)
                animator.SetBool("show", (i & 1) == 0);
            return count;
        }

        public static int Hashes(int count)
        {
            int hash = 0;
            for (int i = 0; i < count; ++i)
                hash ^= TavixEngine.Animator.StringToHash("show");
            return hash;
        }
    }
}

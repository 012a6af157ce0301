using TavixEngine;

namespace TavixBench
{
    // The trigger-stay receiver of the 3D contact benchmark
    // (bench/physics3d_contacts.cpp): counts, allocates nothing.
    public class TriggerStayCounter : MonoBehaviour
    {
        public static int Stays;

        void OnTriggerStay(Collider other)
        {
            ++Stays;
        }
    }
}

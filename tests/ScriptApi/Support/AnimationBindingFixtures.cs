// Script classes for the animation binding tests (AnimationBindingTests.cpp).
namespace TavixEngine.Tests
{
    public class AnimatedFields : MonoBehaviour
    {
        public float speed;
        public bool visible;
        public int count;
        public Transform target;
        public MonoBehaviour partner;
    }

    public class AnimatedFieldsSubclass : AnimatedFields
    {
    }
}

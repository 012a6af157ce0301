using System;

namespace TavixEngine
{
    public sealed partial class Rigidbody : Component
    {
        public Vector3 velocity
        {
            set { INTERNAL_set_velocity(ref value); }
        }

        public Vector3 position
        {
            get { Vector3 value = default(Vector3); INTERNAL_get_position(out value); return value; }
        }

        // Moves the body to the position during the next physics step,
        // interpolating a kinematic body's way there.
        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        // Turns the body to the rotation during the next physics step.
        public void MoveRotation(Quaternion rot)
        {
            INTERNAL_CALL_MoveRotation(this, ref rot);
        }
    }
}

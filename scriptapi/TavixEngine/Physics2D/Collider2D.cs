using System;

namespace TavixEngine
{
    // Its member, attachedRigidbody, is generated.
    public partial class Collider2D : Behaviour
    {
    }
}

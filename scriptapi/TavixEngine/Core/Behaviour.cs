using System;

namespace TavixEngine
{
    // A component that can be switched on and off.
    public partial class Behaviour : Component
    {
    }
}

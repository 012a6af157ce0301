using System;

namespace TavixEngine
{
    // The base of script components.
    public partial class MonoBehaviour : Behaviour
    {
    }
}

using System;

namespace TavixEngine
{
    // The base of script components.
    public class MonoBehaviour : Behaviour
    {
    }
}

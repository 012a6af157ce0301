using System;

namespace TavixEngine
{
    // Shell: an engine object; its members come with its own code.
    public sealed partial class Animator : Behaviour
    {
    }
}

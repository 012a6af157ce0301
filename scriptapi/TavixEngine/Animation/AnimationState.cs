using System;

namespace TavixEngine
{
    // Shell: a legacy animation component's state, which this engine has no
    // component for; an animation event's legacy state is always null.
    public sealed class AnimationState
    {
    }
}

using System;

namespace TavixEngine.Experimental.Director
{
    // Shell: an animator's controller node; its members come with its own code.
    public class AnimatorControllerPlayable : Playable
    {
    }
}

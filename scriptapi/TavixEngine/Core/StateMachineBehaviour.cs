using System;

namespace TavixEngine
{
    // Script objects whose callbacks an animator calls.
    public abstract class StateMachineBehaviour : ScriptableObject
    {
    }
}

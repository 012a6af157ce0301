using System;

namespace TavixEngine
{
    // Resumes a coroutine after the next fixed step.
    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }
}

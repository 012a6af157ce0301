using System;

namespace TavixEngine
{
    // Resumes a coroutine at the end of the frame.
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}

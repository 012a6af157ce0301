using System;

namespace TavixEngine
{
    // An engine object; its natives are bound members generated from the
    // internal-call table.
    public sealed partial class Animator : Behaviour
    {
        // The named members over the bare bound calls, which stay internal.
        public void SetTrigger(string name)
        {
            SetTriggerString(name);
        }

        public void ResetTrigger(string name)
        {
            ResetTriggerString(name);
        }
    }
}

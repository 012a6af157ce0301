using System;

namespace TavixEngine
{
    // An engine object; its natives are bound members generated from the
    // internal-call table.
    public sealed partial class Animator : Behaviour
    {
        // The named members over the bare bound calls, which stay internal.
        public void SetBool(string name, bool value)
        {
            SetBoolString(name, value);
        }

        public void SetInteger(string name, int value)
        {
            SetIntegerString(name, value);
        }

        public void SetTrigger(string name)
        {
            SetTriggerString(name);
        }

        public void ResetTrigger(string name)
        {
            ResetTriggerString(name);
        }

        // Layer -1 and a time of negative infinity leave both to the animator.
        public void Play(string stateName)
        {
            Play(stateName, -1, float.NegativeInfinity);
        }

        public void Play(string stateName, int layer, float normalizedTime)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }
    }
}

using System;
using System.Collections;

namespace TavixEngine
{
    // The base of script components: the engine calls its message methods;
    // scripts start and stop coroutines and schedule calls of their own
    // methods by name. The bound members are in the generated part.
    public partial class MonoBehaviour : Behaviour
    {
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        public void StopCoroutine(IEnumerator routine)
        {
            StopCoroutineViaEnumerator_Auto(routine);
        }

        public void StopCoroutine(Coroutine routine)
        {
            StopCoroutine_Auto(routine);
        }

        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        public bool IsInvoking()
        {
            return Internal_IsInvokingAll();
        }

        public static void print(object message)
        {
            Debug.Log(message);
        }
    }
}

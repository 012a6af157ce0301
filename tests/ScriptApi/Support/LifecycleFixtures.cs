// Script classes whose engine callbacks record themselves into CallLog, for
// the native lifecycle and method-cache tests (MonoBehaviourLifecycleTests.cpp,
// MonoScriptCacheTests.cpp), which read the log with CallLog.Take.
using System;
using System.Collections;

namespace TavixEngine.Tests
{
    public static class CallLog
    {
        static string s_Calls = "";

        public static void Add(string call)
        {
            s_Calls = s_Calls.Length == 0 ? call : s_Calls + " " + call;
        }

        // The calls since the last Take, separated by blanks.
        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }
    }

    public class FullLifecycle : MonoBehaviour
    {
        void Awake() { CallLog.Add("Awake"); }
        void OnEnable() { CallLog.Add("OnEnable"); }
        void Main() { CallLog.Add("Main"); }
        void Start() { CallLog.Add("Start"); }
        void FixedUpdate() { CallLog.Add("FixedUpdate"); }
        void Update() { CallLog.Add("Update"); }
        void LateUpdate() { CallLog.Add("LateUpdate"); }
        void OnDisable() { CallLog.Add("OnDisable"); }
        void OnDestroy() { CallLog.Add("OnDestroy"); }
    }

    public class OnlyStart : MonoBehaviour
    {
        void Start() { CallLog.Add("Start"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake()
        {
            CallLog.Add("Awake");
            throw new InvalidOperationException("Awake failed on purpose");
        }
        void OnEnable() { CallLog.Add("OnEnable"); }
        void Update() { CallLog.Add("Update"); }
    }

    public class DestroysItselfInOnDestroy : MonoBehaviour
    {
        void OnDestroy()
        {
            CallLog.Add("OnDestroy");
            DestroyImmediate(this);
        }
    }

    public class DestroysItselfInAwake : MonoBehaviour
    {
        void Awake()
        {
            CallLog.Add("Awake");
            DestroyImmediate(this);
        }
        void OnEnable() { CallLog.Add("OnEnable"); }
    }

    public class StateRecorder : StateMachineBehaviour
    {
        void Awake() { CallLog.Add("Awake"); }
        void OnEnable() { CallLog.Add("OnEnable"); }
        void OnDisable() { CallLog.Add("OnDisable"); }
    }

    [SharedBetweenAnimators]
    public class SharedStateRecorder : StateMachineBehaviour
    {
        void Awake() { CallLog.Add("Awake"); }
    }

    public class ScriptObjectRecorder : ScriptableObject
    {
        void Awake() { CallLog.Add("Awake"); }
        void OnEnable() { CallLog.Add("OnEnable"); }
        void OnDisable() { CallLog.Add("OnDisable"); }
        void OnDestroy() { CallLog.Add("OnDestroy"); }
    }

    public class WithOnGUI : MonoBehaviour
    {
        void OnGUI() { CallLog.Add("OnGUI"); }
    }

    public class AudioReader : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }

    public abstract class AbstractScript : MonoBehaviour {}

    public class GenericScript<T> : MonoBehaviour {}

    public class NotAScript {}

    // Method cache fixtures.
    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add("Start");
            yield return null;
        }
    }

    public class CoroutineUpdate : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
    }

    public class UpdateWithInt : MonoBehaviour
    {
        void Update(int frame) {}
    }

    public class TwoParameterCollision : MonoBehaviour
    {
        void OnCollisionEnter(int a, int b) {}
    }

    public class MessageHandlers : MonoBehaviour
    {
        void OnCollisionEnter2D() {}
        void OnTriggerStay(Collider other) {}
        void OnApplicationPause(bool paused) {}
        void OnBecameVisible(int wrong) {}
        void OnApplicationFocus(string wrong) {}
        void OnControllerColliderHit(Version anything) {}
    }

    public class BaseUpdate : MonoBehaviour
    {
        protected void Update() { CallLog.Add("BaseUpdate"); }
        void LateUpdate() { CallLog.Add("BaseLateUpdate"); }
    }

    public class DerivedUpdate : BaseUpdate
    {
        new void Update() { CallLog.Add("DerivedUpdate"); }
    }

    // Generic methods under names the engine calls: the cache leaves them
    // out (the base's Update and LateUpdate take their slots).
    public class GenericCallbacks : BaseUpdate
    {
        void Update<T>() {}
        void LateUpdate<T>() where T : class {}
        void FixedUpdate<T>() {}
        void Awake<T>(T value) {}
        IEnumerator Start<T>() { yield return null; }
        void OnCollisionEnter<T>() {}
    }

    public class RenderImageChecks : MonoBehaviour
    {
        void OnRenderImage(Texture source, Texture destination) {}
    }

    public class RenderImageTooMany : MonoBehaviour
    {
        void OnRenderImage(RenderTexture a, RenderTexture b, RenderTexture c) {}
    }

    public class CollidingA : MonoBehaviour
    {
        void Update() { CallLog.Add("A.Update"); }
    }

    public class CollidingB : MonoBehaviour
    {
        void Update() { CallLog.Add("B.Update"); }
    }
}

// Script classes whose coroutines record their steps into CallLog, for the
// native coroutine tests (CoroutineTests.cpp).
using System;
using System.Collections;

namespace TavixEngine.Tests
{
    public class YieldNullInStart : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add("Start");
            yield return null;
            CallLog.Add("Resumed");
        }
        void Update() { CallLog.Add("Update"); }
        void LateUpdate() { CallLog.Add("LateUpdate"); }
    }

    public class WaitsHalfASecond : MonoBehaviour
    {
        IEnumerator Start()
        {
            yield return new WaitForSeconds(0.5f);
            CallLog.Add("Waited");
        }
        void Update() { CallLog.Add("Update"); }
    }

    public class WaitsForFixedUpdate : MonoBehaviour
    {
        IEnumerator Start()
        {
            yield return new WaitForFixedUpdate();
            CallLog.Add("AfterFixed");
        }
        void FixedUpdate() { CallLog.Add("FixedUpdate"); }
        void Update() { CallLog.Add("Update"); }
    }

    public class EndOfFrameFromUpdate : MonoBehaviour
    {
        bool m_Started;
        void Update()
        {
            CallLog.Add("Update");
            if (!m_Started)
            {
                m_Started = true;
                StartCoroutine(AtEndOfFrame());
            }
        }
        IEnumerator AtEndOfFrame()
        {
            yield return new WaitForEndOfFrame();
            CallLog.Add("EndOfFrame");
        }
    }

    public class NestedFinishesAtOnce : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add("Outer");
            yield return Inner();
            CallLog.Add("OuterResumed");
        }
        IEnumerator Inner()
        {
            CallLog.Add("Inner");
            yield break;
        }
        void Update() { CallLog.Add("Update"); }
    }

    public class YieldsOperation : MonoBehaviour
    {
        public static AsyncOperation Operation;
        public static void SetOperation(AsyncOperation operation) { Operation = operation; }

        void Start()
        {
            StartCoroutine(Wait("First"));
            StartCoroutine(Wait("Second"));
        }
        IEnumerator Wait(string name)
        {
            yield return Operation;
            CallLog.Add(name);
        }
        void Update() { CallLog.Add("Update"); }
    }

    // A coroutine that waits for an operation and then stops itself inside
    // its own step (at once, or one frame later), in one of the stop forms:
    // 0 StopAllCoroutines, 1 by name, 2 by enumerator, 3 deactivating its
    // game object, 4 by its Coroutine handle, 5 by its handle from Update
    // while it waits for the next frame. Forms 0-3 hold the handle weakly,
    // so that it can be finalised first (the common case: a loading screen
    // drops StartCoroutine's result).
    public class StopsAfterOperation : MonoBehaviour
    {
        public static AsyncOperation Operation;
        public static int Form;
        public static bool StepFirst;
        static Coroutine s_Handle;
        static WeakReference s_WeakHandle;
        IEnumerator m_Routine;
        bool m_StopFromUpdate;

        public static void Set(AsyncOperation operation, int form, bool stepFirst)
        {
            Operation = operation;
            Form = form;
            StepFirst = stepFirst;
            s_Handle = null;
            s_WeakHandle = null;
        }
        public static Coroutine Handle() { return s_Handle; }
        public static bool WeakHandleAlive() { return s_WeakHandle != null && s_WeakHandle.IsAlive; }

        void Start()
        {
            Coroutine handle;
            if (Form == 1)
            {
                handle = StartCoroutine("Waits");
            }
            else
            {
                m_Routine = Waits();
                handle = StartCoroutine(m_Routine);
            }
            if (Form >= 4)
                s_Handle = handle;
            else
                s_WeakHandle = new WeakReference(handle);
        }
        IEnumerator Waits()
        {
            yield return Operation;
            CallLog.Add("Resumed");
            if (StepFirst)
            {
                yield return null;
                CallLog.Add("Stepped");
            }
            if (Form == 5)
            {
                m_StopFromUpdate = true;
                yield return null;
                CallLog.Add("NotStopped");
                yield break;
            }
            switch (Form)
            {
                case 0: StopAllCoroutines(); break;
                case 1: StopCoroutine("Waits"); break;
                case 2: StopCoroutine(m_Routine); break;
                case 3: gameObject.SetActive(false); break;
                case 4: StopCoroutine(s_Handle); break;
            }
            CallLog.Add("Stopped");
            yield return null;
            CallLog.Add("NotStopped");
        }
        void Update()
        {
            if (!m_StopFromUpdate)
                return;
            m_StopFromUpdate = false;
            StopCoroutine(s_Handle);
            CallLog.Add("Stopped");
        }
    }

    public class StopsWaiterByName : MonoBehaviour
    {
        IEnumerator Start()
        {
            StartCoroutine("Waiter");
            yield return null;
            StopCoroutine("Waiter");
        }
        IEnumerator Waiter()
        {
            yield return StartCoroutine("Other");
            CallLog.Add("WaiterResumed");
        }
        IEnumerator Other()
        {
            yield return null;
            yield return null;
            CallLog.Add("Other1");
            yield return null;
            CallLog.Add("Other2");
        }
    }

    public class StopsAllInAStep : MonoBehaviour
    {
        void Start()
        {
            StartCoroutine(Stopper());
            StartCoroutine(Bystander());
        }
        IEnumerator Stopper()
        {
            yield return null;
            CallLog.Add("Stopping");
            StopAllCoroutines();
            CallLog.Add("AfterStop");
            yield return null;
            CallLog.Add("StopperResumed");
        }
        IEnumerator Bystander()
        {
            yield return new WaitForSeconds(0.05f);
            CallLog.Add("BystanderResumed");
        }
    }

    public class HandleOutlivesCoroutine : MonoBehaviour
    {
        public static WeakReference Handle;
        void Start()
        {
            Handle = new WeakReference(StartCoroutine(Short()));
        }
        IEnumerator Short()
        {
            yield return null;
            CallLog.Add("ShortDone");
        }
        public static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }
        public static bool HandleAlive() { return Handle != null && Handle.IsAlive; }
    }

    public class NestedThrowsThenOuterStopped : MonoBehaviour
    {
        Coroutine m_Outer;
        int m_Frames;
        void Start() { m_Outer = StartCoroutine(Outer()); }
        IEnumerator Outer()
        {
            yield return StartCoroutine(Inner());
            CallLog.Add("OuterResumed");
        }
        IEnumerator Inner()
        {
            yield return null;
            throw new InvalidOperationException("inner failed on purpose");
        }
        void Update()
        {
            if (++m_Frames == 4)
            {
                StopCoroutine(m_Outer);
                CallLog.Add("Stopped");
            }
        }
    }
}

namespace TavixEngine.Tests
{
    // Stands in for the managed download class (its first field holds the
    // native download, here none).
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class DownloadStandIn
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649
    }

    public class YieldsGoneDownload : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add("Start");
            yield return new DownloadStandIn();
            CallLog.Add("AfterDownload");
        }
    }
}

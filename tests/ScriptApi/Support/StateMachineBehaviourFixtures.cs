using System;
using TavixEngine.Experimental.Director;

namespace TavixEngine.Tests
{
    // State machine behaviours that record the messages they get into
    // CallLog, each with its tag.
    public class EnterRecorder : StateMachineBehaviour
    {
        public string tag = "three";

        public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            CallLog.Add("enter " + tag + " " + stateInfo.stateNameHash + " " + layerIndex);
        }
    }

    public class EnterWithNodeRecorder : StateMachineBehaviour
    {
        public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex,
                                          AnimatorControllerPlayable controller)
        {
            CallLog.Add("enter four " + (controller != null ? "node" : "null"));
        }
    }

    public class ThrowingUpdate : StateMachineBehaviour
    {
        public override void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            CallLog.Add("update throws");
            throw new InvalidOperationException("update failed");
        }
    }

    public class UpdateRecorder : StateMachineBehaviour
    {
        public override void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            CallLog.Add("update");
        }
    }

    // The wrong third parameter: no OnStateEnter at all.
    public class WrongEnter : StateMachineBehaviour
    {
        public void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, float layerIndex)
        {
            CallLog.Add("wrong enter");
        }
    }

    [SharedBetweenAnimators]
    public class SharedEnter : StateMachineBehaviour
    {
        public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            CallLog.Add("shared enter");
        }
    }
}

namespace TavixEngine.Tests
{
    // An animation event handler that tries to destroy its game object at
    // once, then asks for it to go at the end of the frame.
    public class EventDestroyer : MonoBehaviour
    {
        public void OnStep()
        {
            Object.DestroyImmediate(gameObject);
            CallLog.Add("immediate " + (gameObject != null ? "refused" : "done"));
            Object.Destroy(gameObject);
            CallLog.Add("step " + (gameObject != null ? "alive" : "gone"));
        }
    }
}

namespace TavixEngine.Tests
{
    // The Animator's other members, called as a game script would; each
    // answers what it saw.
    public static class AnimatorScriptCalls
    {
        public static string SetMissingTrigger(Animator animator)
        {
            try { animator.SetTrigger("missing"); animator.ResetTrigger("missing"); return "quiet"; }
            catch (Exception e) { return e.GetType().Name; }
        }

        public static void SetSpeed(Animator animator, float speed) { animator.speed = speed; }

        public static void UseUnscaledTime(Animator animator) { animator.updateMode = AnimatorUpdateMode.RealTime; }

        public static string ControllerName(Animator animator)
        {
            RuntimeAnimatorController controller = animator.runtimeAnimatorController;
            return controller != null ? controller.name : "none";
        }

        public static string RebindDestroyed(Animator animator)
        {
            try { animator.Rebind(); return "called"; }
            catch (NullReferenceException) { return "NullReferenceException"; }
        }
    }
}

namespace TavixEngine.Tests
{
    // Records the layer of each IK callback.
    public class IKLayerRecorder : MonoBehaviour
    {
        void OnAnimatorIK(int layerIndex)
        {
            CallLog.Add("ik " + layerIndex);
        }
    }

    // Takes the root motion over: the Animator then moves nothing itself.
    public class MoveTaker : MonoBehaviour
    {
        void OnAnimatorMove()
        {
            CallLog.Add("move");
        }
    }
}

namespace TavixEngine.Tests
{
    // The Animator members that take names, called as a game script would.
    public static class AnimatorNameCalls
    {
        public static int Hash(string name) { return Animator.StringToHash(name); }

        public static void Show(Animator animator) { animator.SetBool("show", true); }

        public static void Tint(Animator animator, int value) { animator.SetInteger("tinter", value); }

        public static void RestartShow(Animator animator) { animator.Play(Animator.StringToHash("Show"), 0, 0f); }

        public static void Rebind(Animator animator) { animator.Rebind(); }
    }
}

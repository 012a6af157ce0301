using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // The animation classes' script side: curves and keys, the event record,
    // the state and transition records, and the Animator's named members
    // over its natives (recorded on their way, AnimationTestCalls.cpp).
    public class AnimationApiTests
    {
        static Animator NewAnimator()
        {
            var go = new GameObject("animated");
            return (Animator)TestObjects.AddComponent(go, typeof(Animator));
        }

        [Test]
        public void PlayAndParametersReachTheNativesByName()
        {
            Animator animator = NewAnimator();
            AnimatorFakes.TakeCalls();
            animator.Play("Run", 1, 0.25f);
            Assert.AreEqual("hash Run|play 683BE220 1 0.25", AnimatorFakes.TakeCalls());
            animator.Play("Run");
            Assert.AreEqual("hash Run|play 683BE220 -1 -inf", AnimatorFakes.TakeCalls(), "layer and time left to the animator");
            animator.Play(5, 2, 0.5f);
            Assert.AreEqual("play 00000005 2 0.5", AnimatorFakes.TakeCalls());
            animator.SetBool("skip", true);
            animator.SetInteger("lives", 3);
            Assert.AreEqual("bool skip true|int lives 3", AnimatorFakes.TakeCalls());
        }

        [Test]
        public void StateInfoMatchesByAnyOfItsHashesAndTransitionsByType()
        {
            AnimatorStateInfo state = default(AnimatorStateInfo);
            unsafe
            {
                int* words = (int*)&state;
                words[0] = Animator.StringToHash("Idle");      // short name
                words[1] = Animator.StringToHash("Base.Idle"); // path
                words[2] = Animator.StringToHash("Base Layer.Grounded.Idle");
                words[7] = Animator.StringToHash("calm");
                words[8] = 1;
            }
            Assert.IsTrue(state.MatchesName("Idle"), "the short name whatever the full path");
            Assert.IsTrue(state.MatchesName("Base Layer.Grounded.Idle"));
            Assert.IsFalse(state.MatchesName("Run"));
            Assert.IsTrue(state.MatchesTag("calm"));
            Assert.IsTrue(state.loop);
            Assert.AreEqual(Animator.StringToHash("Idle"), state.stateNameHash);

            AnimatorTransitionInfo transition = default(AnimatorTransitionInfo);
            unsafe
            {
                byte* bytes = (byte*)&transition;
                *(int*)(bytes + 20) = 6;
            }
            Assert.IsTrue(transition.entry && transition.exit);
            unsafe
            {
                byte* bytes = (byte*)&transition;
                *(int*)(bytes + 20) = 2;
            }
            Assert.IsTrue(transition.entry);
            Assert.IsFalse(transition.exit);
        }

        [Test]
        public void AScriptMadeEventHasNoFiringContext()
        {
            var e = new AnimationEvent();
            Assert.IsFalse(e.firedByAnimator);
            Assert.IsFalse(e.firedByLegacyAnimation);
            Assert.AreEqual("", e.functionName);
            Assert.AreEqual("", e.stringParameter);
            List<LoggedEntry> logged = TestLog.During(() =>
            {
                AnimatorStateInfo state = e.stateInfo;
                Assert.AreEqual(0, state.fullPathHash);
                Assert.AreEqual(0.0f, state.length);
            });
            Assert.AreEqual(1, logged.Count);
            Assert.AreEqual(0, logged[0].type, "an error");
            e.functionName = "OnHit";
            e.time = 1.5f;
            unchecked
            {
                Assert.AreEqual("OnHit".GetHashCode() * 33 + 1.5f.GetHashCode(), e.ComputeHash());
            }
            e.functionName = null;
            Assert.Throws<NullReferenceException>(() => e.ComputeHash());
#pragma warning disable 618
            e.stringData = "old";
#pragma warning restore 618
            Assert.AreEqual("old", e.stringParameter);
        }

        [Test]
        public void KeysAndCurvesHoldTheirValuesNatively()
        {
            var key = new Keyframe(1, 2);
            Assert.AreEqual(1.0f, key.time);
            Assert.AreEqual(2.0f, key.value);
            Assert.AreEqual(0.0f, key.inTangent);
            Assert.AreEqual(0.0f, key.outTangent);
            key.slopeMode = 3;
            Assert.AreEqual(0, key.slopeMode);

            var curve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 4, 0.5f, 0.5f));
            Assert.AreEqual(2, AnimatorFakes.NativeKeyCount(curve));
            Assert.AreEqual(4.0f, AnimatorFakes.NativeKeyValue(curve, 1));
            Assert.AreEqual(0, AnimatorFakes.NativeKeyCount(new AnimationCurve()));
        }

        [Test]
        public void CollectedCurvesFreeTheirNativeCurves()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            int before = AnimatorFakes.LiveCurveCount();
            int during = 0;
            UnreachableObjects.MakeOnEndedThread(() => {
                var curves = new List<AnimationCurve>();
                for (int i = 0; i < 100; ++i)
                    curves.Add(new AnimationCurve(new Keyframe(0, i)));
                during = AnimatorFakes.LiveCurveCount();
            });
            Assert.IsTrue(during >= 100, "the live curves have native curves");
            GC.Collect();
            GC.WaitForPendingFinalizers();
            // A curve an earlier test made may go at this collection too.
            int after = AnimatorFakes.LiveCurveCount();
            Assert.IsTrue(after <= before, string.Format("{0} native curves live after the collection, {1} before", after, before));
        }
    }
}

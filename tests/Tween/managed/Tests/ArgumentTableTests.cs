using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    public class ArgumentTableTests
    {
        [Test]
        public void PairsBecomeEntriesTakenAsGiven()
        {
            Hashtable table = TweenComponent.MakeArgs("Duration", 2, "curve", EaseKind.Linear, "onstep", null);
            Assert.AreEqual(3, table.Count);
            // Cleaning (keys lower-cased, numbers to float) is the launcher's.
            Assert.IsTrue(table.ContainsKey("Duration"));
            Assert.AreEqual(typeof(int), table["Duration"].GetType());
            Assert.AreEqual(2, table["Duration"]);
            Assert.AreEqual(EaseKind.Linear, table["curve"]);
            Assert.IsTrue(table.ContainsKey("onstep"));
            Assert.IsNull(table["onstep"]);

            Hashtable empty = TweenComponent.MakeArgs();
            Assert.IsNotNull(empty);
            Assert.AreEqual(0, empty.Count);
        }

        [Test]
        public void AnOddCountIsLoggedAndGivesNoTable()
        {
            Hashtable table = null;
            var entries = TestLog.During(() => table = TweenComponent.MakeArgs("duration", 1f, "wait"));
            Assert.IsNull(table);
            Assert.AreEqual(1, entries.Count);
            Assert.AreEqual(0, entries[0].type, "an error");
            Assert.IsTrue(entries[0].message.Contains("key/value pairs"), entries[0].message);
        }

        [Test]
        public void RepeatedKeysAndNullReachTheCaller()
        {
            Assert.Throws<ArgumentException>(() => TweenComponent.MakeArgs("wait", 1f, "wait", 2f));
            Assert.Throws<NullReferenceException>(() => TweenComponent.MakeArgs(null));
        }

        [Test]
        public void LiteralsAreLowerCaseAndOnePerName()
        {
            // Cleaning lower-cases the caller's keys: a key literal with a
            // capital could never be found.
            foreach (Type type in new[] { typeof(TweenKey), typeof(TweenKind), typeof(TweenVariant) })
            {
                foreach (FieldInfo field in type.GetFields())
                {
                    var value = (string)field.GetValue(null);
                    Assert.AreEqual(field.Name, value, type.Name);
                    Assert.AreEqual(value.ToLowerInvariant(), value, type.Name);
                }
            }
            Assert.AreEqual("onstepowner", TweenKey.onstepowner);
            Assert.AreEqual("onfinisharg", TweenKey.onfinisharg);
        }

        [Test]
        public void DefaultsAndNumberedMembers()
        {
            Assert.AreEqual(1f, TweenDefaults.duration);
            Assert.AreEqual(EaseKind.ExponentialOut, TweenDefaults.curve);
            Assert.AreEqual(16, (int)TweenDefaults.curve);
            Assert.AreEqual(Space.Self, TweenDefaults.coordSpace);
            Assert.AreEqual(Color.white, TweenDefaults.color);
            Assert.AreEqual(new Vector3(0f, 1f, 0f), TweenDefaults.up);
            Assert.AreEqual(999999, TweenDefaults.fadeDepth);
            Assert.AreEqual(0.05f, TweenDefaults.leadFraction);
            Assert.AreEqual(0, (int)TweenDefaults.colorSlot);
            // Renderer tints pass the member's name to the material.
            Assert.AreEqual("_Color,_SpecColor,_EmissionColor,_TintColor",
                            string.Join(",", Enum.GetNames(typeof(ColorSlot))));
            Assert.AreEqual(2, (int)RepeatMode.BackAndForth);
        }

        [Test]
        public void ComponentFieldsInTheirOrder()
        {
            string expected = "uniqueId kind variant curve duration wait repeat isRunning isPaused label elapsed " +
                              "progress waitStartedAt useLocal restarting reversed resumeAfterWait usePhysics args " +
                              "coordSpace easeFunction applyFunction soundSource vectors pairs tints scalars rects " +
                              "spline positionBeforeApply positionAfterApply colorSlot lastRealTime useRealTime";
            var names = new List<string>();
            foreach (FieldInfo field in typeof(TweenComponent).GetFields(BindingFlags.Instance | BindingFlags.Public |
                                                                        BindingFlags.DeclaredOnly))
                names.Add(field.Name);
            Assert.AreEqual(expected, string.Join(" ", names.ToArray()));
            Assert.AreEqual(typeof(Color[,]), typeof(TweenComponent).GetField("tints").FieldType);
            Assert.IsNotNull(TweenComponent.registry);
        }
    }
}

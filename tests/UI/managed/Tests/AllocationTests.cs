using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class AllocationTests
    {
        enum Mode
        {
            First,
            Second
        }

        public sealed class Element
        {
        }

        [Test]
        public void PerFrameUtilitiesAllocateNothingAfterWarmUp()
        {
            var elements = new Element[64];
            for (int i = 0; i < elements.Length; ++i)
                elements[i] = new Element();
            var set = new IndexedSet<Element>();
            Color color = Color.white;
            float f = 0f;
            int n = 0;
            bool flag = false;
            char character = 'a';
            Mode mode = Mode.First;
            string text = "a";
            long sink = 0;

            var free = new Dictionary<string, Action>();
            free["ListPool"] = () =>
            {
                List<int> ints = ListPool<int>.Get();
                ints.Add(1);
                List<Element> list = ListPool<Element>.Get();
                list.Add(elements[0]);
                sink += ints.Count + list.Count;
                ListPool<Element>.Release(list);
                ListPool<int>.Release(ints);
            };
            free["IndexedSet"] = () =>
            {
                foreach (Element element in elements)
                    set.AddUnique(element);
                for (int i = 0; i < elements.Length; i += 2)
                    sink += set.Contains(elements[i]) ? set.IndexOf(elements[i]) : 0;
                for (int i = elements.Length - 1; i >= 0; i -= 3)
                    set.Remove(elements[i]);
                set.Clear();
            };
            free["Setters"] = () =>
            {
                PropertySetter.SetColor(ref color, color.r == 1f ? Color.black : Color.white);
                PropertySetter.SetStruct(ref f, f + 1f);
                PropertySetter.SetStruct(ref n, n + 1);
                PropertySetter.SetStruct(ref flag, !flag);
                PropertySetter.SetStruct(ref character, character == 'a' ? 'b' : 'a');
                PropertySetter.SetStruct(ref mode, mode == Mode.First ? Mode.Second : Mode.First);
                PropertySetter.SetClass(ref text, text == "a" ? "b" : "a");
            };

            foreach (var entry in free)
            {
                entry.Value();  // compiled, pools and capacities grown
                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int i = 0; i < 1000; ++i)
                    entry.Value();
                long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
                if (bytes != 0)
                    Assert.Fail(entry.Key + " allocated " + bytes + " bytes");
            }
            Assert.IsTrue(sink > 0);
        }
    }
}

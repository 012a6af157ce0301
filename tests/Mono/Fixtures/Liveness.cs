using System.Collections.Generic;

namespace TavixTests
{
    public class Wrapped : TavixEngine.Object {}

    public struct Holder
    {
        public int before;
        public TavixEngine.Object item;
        public long after;
    }

    public class Node
    {
        public Node next;
        public TavixEngine.Object payload;
        public Holder holder;
        public object[] items;
        public Holder[] holders;
    }

    public static class Roots
    {
        public static Node root;
        public static Holder holder;
        public static List<TavixEngine.Object> list;
        public static Node unrooted;

        // objects[0..6]: reached through a cycle, a struct field, an object
        // array, a struct array, a static struct and a generic list;
        // objects[7] only through a node no static holds.
        public static void Build(TavixEngine.Object[] objects)
        {
            Node a = new Node();
            Node b = new Node();
            a.next = b;
            b.next = a;
            a.payload = objects[0];
            b.holder.item = objects[1];
            a.items = new object[] { "text", objects[2], 5 };
            b.holders = new Holder[3];
            b.holders[2].item = objects[3];
            root = a;
            holder.item = objects[4];
            list = new List<TavixEngine.Object> { objects[5], objects[6] };
            unrooted = null;
            Node loose = new Node();
            loose.payload = objects[7];
            looseNode = loose;
        }

        public static Node looseNode;
        public static Node TakeLoose()
        {
            Node loose = looseNode;
            looseNode = null;
            return loose;
        }
    }

    // Statics of a closed generic class and of the core library.
    public static class Cell<T>
    {
        public static TavixEngine.Object held;
    }

    public class HoldingWriter : System.IO.StringWriter
    {
        public TavixEngine.Object held;
    }

    public static class OtherRoots
    {
        static System.IO.TextWriter s_SavedOut;

        // objects[0] only in Cell<int>'s static, objects[1] only through the
        // core library's console writer.
        public static void Build(TavixEngine.Object[] objects)
        {
            Cell<int>.held = objects[0];
            s_SavedOut = System.Console.Out;
            System.Console.SetOut(new HoldingWriter { held = objects[1] });
        }

        public static void Clear()
        {
            Cell<int>.held = null;
            if (s_SavedOut != null)
                System.Console.SetOut(s_SavedOut);
            s_SavedOut = null;
        }
    }
}

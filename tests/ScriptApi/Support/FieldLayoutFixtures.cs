using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TavixEngine.Serialization;

namespace TavixEngine.Tests
{
    // Type-tree fixtures: one field of each form.
    [Serializable]
    public class TreeItem
    {
        public int id;
        public string name;
    }

    [Serializable]
    public struct TreeEmpty
    {
    }

    [Serializable]
    public class TreeShape
    {
        public int a;
        public bool b;
        public string c;
        public char ch;
        public float[] floats;
        public bool[] flags;
        public short[] shorts;
        public string[] names;
        public List<Vector3> points;
        public TreeItem item;
        public TreeItem[] items;
        public Transform target;
        public List<Transform> targets;
        public Color32 c32;
        public LayerMask mask;
        public Color color;
        public Matrix4x4 m;
        public Bounds bounds;
        public RectOffset offset;
        public AnimationCurve curve;
        public TreeEmpty empty;
    }

    // A layout as an older build stored it, and the class as it is now.
    [Serializable]
    public struct Vector3f
    {
        public float x;
        public float y;  // "z" is missing
    }

    [Serializable]
    public class OldInner
    {
        public int before;
        public int kept;
    }

    [Serializable]
    public class NewInner
    {
        [FormerlySerializedAs("before")] public int after = -1;
        public int kept;
        public int added = 8;
    }

    [Serializable]
    public class OldShape
    {
        public int count;
        public float ratio;
        public int flag;
        public long wide;
        public Vector3f position;
        public int oldName;
        public int renamed;
        public int text;
        public int[] values;
        public OldInner inner;
        public OldInner[] inners;
        public int other;
    }

    [Serializable]
    public class NewShape
    {
        public float count = -1;
        public int ratio = 42;
        public bool flag = true;
        public int wide = 9;
        public Vector3 position = new Vector3(0, 0, 7);
        [FormerlySerializedAs("oldName")] public int newName = 5;
        public int renamedWithoutFormerName = 3;
        public string text = "initial";
        public List<float> values;
        public NewInner inner;
        public List<NewInner> inners;
        public int[] other = { 1, 2, 3 };
        public int[] untouched = { 4, 5 };
        public NewInner missing;
    }

    // A script object's fields as an older build stored them in a file, and
    // the script as it is now (the file names NewRecord).
    public class OldRecord : MonoBehaviour
    {
        public int count;
        public Vector3f position;
        public int oldName;
        public string label;
    }

    public class NewRecord : MonoBehaviour
    {
        public float count = -1;
        public Vector3 position = new Vector3(0, 0, 7);
        [FormerlySerializedAs("oldName")] public int newName = 5;
        public string label = "initial";
        public int added = 6;
    }

    // The host's type-tree generator and versioned reader
    // (tests/ScriptApi/ScriptFieldLayoutTestCalls.cpp).
    public static class ScriptFieldLayoutProbe
    {
        // Generates the type tree of the stored object's script fields and
        // reads the bytes into the target by that tree (on a loading thread
        // when asked). swapBytes: the bytes are first put into the other byte
        // order by the tree and read back swapped. 0 when the tree does not
        // describe the bytes, else 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReadWithLayoutOf(object target, object stored, byte[] bytes, bool swapBytes,
                                                  bool loadingThread);

        // Puts the bytes into the other byte order in place, guided by the
        // type tree of the stored object's script fields; 0 when the tree
        // does not describe them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SwapByTreeOf(object stored, byte[] bytes);
    }
}

using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine.Tests
{
    // Fixtures of the script-field write, swapped read and reference remap.
    [Serializable]
    public class OneString
    {
        public string s;
    }

    // A class that stores no field of its own.
    [Serializable]
    public class StoresNothing
    {
        [NonSerialized] public int runtimeOnly = 1;
    }

    [Serializable]
    public class HoldsStoresNothing
    {
        public int before;
        public StoresNothing[] items;
        public List<StoresNothing> list;
    }

    [Serializable]
    public class ShortThenInt
    {
        public short s;
        public int i;
    }

    [Serializable]
    public class ArrayShapes
    {
        public bool[] bools;
        public short[] shorts;
        public List<int> list;
        public int[] none;
        public List<int> noneList;
        public string[] names;
        public int[][] jagged;
        public int[,] square;
    }

    [Serializable]
    public class NullValues
    {
        public AnimationCurve curve;
        public RectOffset offset;
        public GameObject go;
        public ZooNode node;
        public ZooNode[] nodes;
        public AnimationCurve[] curves;
    }

    [Serializable]
    public struct TellingPoint : ISerializationCallbackReceiver
    {
        public static List<string> Calls = new List<string>();
        public int a;
        public void OnBeforeSerialize() { Calls.Add("before " + a); }
        public void OnAfterDeserialize() { Calls.Add("after " + a); }
    }

    [Serializable]
    public class HoldsTellingPoints
    {
        public TellingPoint point;
        public TellingPoint[] points;
    }

    [Serializable]
    public class RefHolder
    {
        public GameObject go;
    }

    [Serializable]
    public class RemapZoo : ISerializationCallbackReceiver
    {
        public static List<string> Calls = new List<string>();

        public int number;
        public GameObject go;
        public GameObject[] gos;
        public List<GameObject> goList;
        public GameObject[] noGos;
        public RefHolder holder;
        public RefHolder[] holders;
        public Transform transformRef;

        static string Name(GameObject target) { return target == null ? "null" : target.name; }
        public void OnBeforeSerialize() { Calls.Add("before " + Name(go)); }
        public void OnAfterDeserialize() { Calls.Add("after " + Name(go)); }
    }

    [Serializable]
    public class NoReferences
    {
        public int a;
        public string b;
        public ZooPoint p;
        public int[] c;
    }

    public class RefersToItsChild : MonoBehaviour
    {
        public GameObject child;
        public GameObject outside;
        public int number;
        public List<Transform> transforms;
    }

    public class HoldsAnAsset : MonoBehaviour
    {
        public TextAsset text;
    }

    // A scene script holding a prefab, and the prefab's own script.
    public class HoldsAPrefab : MonoBehaviour
    {
        public GameObject prefab;
    }

    public class PrefabPart : MonoBehaviour
    {
        public TextAsset note;
    }

    // Runs of plain fields broken by padding, strings, references, small
    // values and nested classes; declaration order is the field order in the
    // instance, so the runs are known.
    [Serializable, StructLayout(LayoutKind.Sequential)]
    public class BlockMixBase
    {
        public int baseInt;
        public float baseFloat;
    }

    [Serializable, StructLayout(LayoutKind.Sequential)]
    public class BlockMixInner
    {
        public float a;
        public float b;
        public string name;
        public int c;
        public int d;
    }

    [Serializable, StructLayout(LayoutKind.Sequential)]
    public class BlockMix : BlockMixBase
    {
        public Vector3 position;
        public long big;
        public Color32 tint;
        public string label;
        public double ratio;
        public ulong mask64;
        public GameObject target;
        public Quaternion turn;
        public Bounds box;
        public ZooPoint point;
        public byte small;
        public LayerMask layers;
        public BlockMixInner inner;
        public int[] values;
        public int last;
    }

    // Plain fields only, back to back (base class included): the whole list
    // is one block copy, which the writer copies without running the list.
    [Serializable, StructLayout(LayoutKind.Sequential)]
    public class BlockOnly : BlockMixBase
    {
        public Vector3 position;
        public Color colour;
        public int count;
    }

    // The host's writer, swapped reader and remapper
    // (tests/ScriptApi/ScriptFieldTransferTestCalls.cpp).
    public static class ScriptFieldTransferProbe
    {
        // Writes the target's fields (references in file form when asked);
        // copies what fits into output, returns the length written.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Write(object target, byte[] output, bool fileForm);

        // Reads the target's fields from little-endian bytes (its class's
        // lists published first); the bytes consumed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Read(object target, byte[] bytes);

        // Reads the target's fields from big-endian bytes; the bytes consumed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReadSwapped(object target, byte[] bytes);

        // Remaps the target's references with a functor answering from the
        // {from, to} pairs of map (others unchanged); fills seen with the
        // {instance ID, meta flags} of each call, returns the call count.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Remap(object target, int[] map, int[] seen, bool writeBack);

        // A new text asset made from code, and one collection of unused
        // assets (the script heap not counted); the number unloaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset NewTextAsset();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CollectUnusedAssets();
        // The collection a single scene load runs behind the load (the
        // script heap counts), and a game object with its components and
        // descendants made a prefab loaded from a file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CollectUnusedAssetsAsAfterALoad();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MarkPrefabLoaded(GameObject go);

        // Lists built from now on merge runs of plain fields into block
        // copies, or keep one command per field; and how many block copies
        // the target's read list holds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBlockCopies(bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BlockCopyCount(object target);

        public static byte[] Written(object target, bool fileForm = false)
        {
            var buffer = new byte[1 << 16];
            int length = Write(target, buffer, fileForm);
            Assert.IsTrue(length <= buffer.Length);
            Array.Resize(ref buffer, length);
            return buffer;
        }

        public static string Hex(byte[] bytes) { return BitConverter.ToString(bytes); }
    }
}

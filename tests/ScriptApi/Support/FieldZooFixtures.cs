using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // Script-field fixtures: one field of every kind, arrays and lists of
    // them, nested classes and structs, callbacks.
    public enum SmallEnum : byte { A, B, C }
    public enum WideEnum { X = 1, Y = 70000 }
    public enum LongEnum : long { P, Q }

    [Serializable]
    public struct ZooPoint
    {
        public int a;
        public float b;
    }

    [Serializable]
    public class ZooNode : ISerializationCallbackReceiver
    {
        public int value;
        public string label;
        public ZooNode() { ConstructorRuns++; }
        public static int ConstructorRuns;
        public void OnBeforeSerialize() { FieldZoo.Calls.Add("before node"); }
        public void OnAfterDeserialize() { FieldZoo.Calls.Add("node " + value); }
    }

    [Serializable]
    public class FieldZoo : ISerializationCallbackReceiver
    {
        public static List<string> Calls = new List<string>();
        public static void ClearCalls() { Calls.Clear(); }

        public bool flag;
        public long big;
        public byte u8;
        public sbyte s8;
        public short s16;
        public ushort u16;
        public char ch;
        public int i32;
        public uint u32;
        public ulong u64;
        public float f;
        public double d;
        public string text;
        public string empty;
        public Vector3 v3;
        public Vector2 v2;
        public Vector4 v4;
        public Rect rect;
        public Quaternion q;
        public Matrix4x4 m;
        public Bounds bounds;
        public Color color;
        public Color32 c32;
        public LayerMask mask;
        public SmallEnum small;
        public WideEnum wide;
        public LongEnum notRead;
        public ZooPoint point;
        public ZooNode node;
        public GameObject go;
        public Transform transformRef;
        public int[] ints;
        public List<int> intList;
        public bool[] bools;
        public short[] shorts;
        public string[] names;
        public ZooPoint[] points;
        public List<ZooNode> nodes;
        public GameObject[] gos;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public RectOffset[] offsets;
#pragma warning disable 649
        [SerializeField] private int kept;
        private int hidden;
#pragma warning restore 649
        [NonSerialized] public int notSerialized;
        public static int shared;
        public readonly int fixedValue;
        public Action callback;

        public int Kept { get { return kept; } }
        public int Hidden { get { return hidden; } }
        public void OnBeforeSerialize() { Calls.Add("before zoo"); }
        public void OnAfterDeserialize() { Calls.Add("zoo"); }
    }

    // Two classes holding each other: a composition cycle.
    [Serializable]
    public class CycleA
    {
        public CycleB b;
        public ZooPoint point;
    }

    [Serializable]
    public class CycleB
    {
        public CycleA a;
    }

    // The host's reader (tests/ScriptApi/ScriptFieldTestCalls.cpp).
    public static class ScriptFieldProbe
    {
        // Reads the target's script fields from the bytes (on a loading
        // thread with the threaded-serialization flag when asked); the
        // bytes consumed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Read(object target, byte[] bytes, bool loadingThread);

        // What the native values behind the wrapped kinds hold.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CurveKeyCount(AnimationCurve curve);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GradientColorKeyCount(Gradient gradient);

        // The instance ID of the game object's Transform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TransformIDOf(GameObject go);
    }

    // Stored bytes as the binary writer lays them out: little-endian, or
    // big-endian for the swapped read.
    public class StoredBytes
    {
        readonly System.IO.MemoryStream m_Stream = new System.IO.MemoryStream();
        readonly System.IO.BinaryWriter m_Writer;
        readonly bool m_BigEndian;
        public StoredBytes() : this(false) {}
        public StoredBytes(bool bigEndian)
        {
            m_Writer = new System.IO.BinaryWriter(m_Stream);
            m_BigEndian = bigEndian;
        }
        StoredBytes Put(byte[] littleEndian)
        {
            if (m_BigEndian)
                Array.Reverse(littleEndian);
            m_Writer.Write(littleEndian);
            return this;
        }
        public StoredBytes Align()
        {
            while (m_Stream.Length % 4 != 0)
                m_Writer.Write((byte)0);
            return this;
        }
        public StoredBytes Byte(byte value) { m_Writer.Write(value); return Align(); }
        public StoredBytes Short(short value) { Put(BitConverter.GetBytes(value)); return Align(); }
        // 16-bit values with no alignment between them (array elements).
        public StoredBytes Shorts(params short[] values) { foreach (short v in values) Put(BitConverter.GetBytes(v)); return this; }
        public StoredBytes Int(int value) { return Put(BitConverter.GetBytes(value)); }
        public StoredBytes Long(long value) { return Put(BitConverter.GetBytes(value)); }
        public StoredBytes Float(params float[] values) { foreach (float v in values) Put(BitConverter.GetBytes(v)); return this; }
        public StoredBytes Double(double value) { return Put(BitConverter.GetBytes(value)); }
        public StoredBytes Raw(params byte[] values) { m_Writer.Write(values); return this; }
        public StoredBytes String(string value)
        {
            byte[] utf8 = System.Text.Encoding.UTF8.GetBytes(value);
            Int(utf8.Length);
            m_Writer.Write(utf8);
            return Align();
        }
        public StoredBytes Reference(int instanceID) { return Int(instanceID).Long(0L); }
        public byte[] ToArray() { return m_Stream.ToArray(); }
        public int Length { get { return (int)m_Stream.Length; } }
    }
}

namespace TavixEngine.Tests
{
    [Serializable]
    public class CountHolder
    {
        public int[] ints;
        public ZooPoint[] points;
        public List<ZooNode> nodes;
        public int after;
    }
}

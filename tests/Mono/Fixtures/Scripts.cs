using System;
using System.Runtime.InteropServices;
using TavixEngine;

namespace TavixTests
{
    // Script components.
    public class Recorder : MonoBehaviour
    {
        static int constructed;
        public int value = 7;
        public TavixEngine.Object target;
        public Recorder() { ++constructed; }
        public static int Constructed() { return constructed; }
    }

    public class ThrowingBehaviour : MonoBehaviour
    {
        public ThrowingBehaviour() { throw new InvalidOperationException("constructor failed"); }
    }

    public abstract class AbstractBehaviour : MonoBehaviour {}

    // A script class named like an engine class.
    public class Camera : MonoBehaviour {}

    // Script objects.
    public class Asset : ScriptableObject
    {
        public int value = 5;

        public static Asset MakeWithNew() { return new Asset(); }
        public static Asset MakeByName(string name) { return (Asset)CreateInstance(name); }
        public static Asset MakeGeneric() { return CreateInstance<Asset>(); }
    }

    public class DerivedAsset : Asset {}

    public class Plain {}

    // Native code hands it engine objects.
    public static class Receiver
    {
        static TavixEngine.Object received;
        public static void Receive(TavixEngine.Object target) { received = target; }
        public static void Refuse(TavixEngine.Object target) { throw new ArgumentException("refused"); }
        public static TavixEngine.Object Received() { return received; }
    }

    // Derives from the engine's Object without standing for an engine class
    // of its own.
    public class CustomObject : TavixEngine.Object {}

    // Layouts that do not match what native code expects.
    [StructLayout(LayoutKind.Sequential)]
    public class MisplacedHandle
    {
        public object first;
        internal IntPtr m_Ptr;
    }

    public class MisplacedWrapper
    {
        public string name = "";
        internal int m_InstanceID;
        internal IntPtr m_CachedPtr;
    }

    // A native record's managed peer: the first field holds the slot address.
    [StructLayout(LayoutKind.Sequential)]
    public class Peer
    {
        internal IntPtr m_Slot;
    }
}

public class GlobalAsset : ScriptableObject
{
    public static GlobalAsset MakeWithNew() { return new GlobalAsset(); }
}

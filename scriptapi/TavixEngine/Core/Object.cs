using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The managed face of an engine object: game objects, components and
    // assets. Native code writes both fields when it binds the wrapper and
    // clears them when the engine object is destroyed; script code never
    // writes them. Sequential layout keeps them at offsets 16 and 24, where
    // native code reads them (auto layout would move the reference first).
    //
    // A destroyed object's wrapper stays a valid reference that compares
    // equal to null and converts to false; its instance ID reads 0 (so two
    // destroyed wrappers are equal), and its bound members throw
    // NullReferenceException. The engine's members are declared in the
    // generated part of this class.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        const string kInstantiateNull = "The Object you want to instantiate is null.";

#pragma warning disable 649
        int m_InstanceID;
        IntPtr m_CachedPtr;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        internal IntPtr GetCachedPtr()
        {
            return m_CachedPtr;
        }

        // Anything that is not an engine object counts as null.
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        // Null references are equal; a null reference equals a destroyed
        // object; two objects are equal when their instance IDs are. (The
        // operators test the common "x == null" form themselves: once
        // inlined, it costs a null test and a load.)
        static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            bool lhsIsNull = (object)lhs == null;
            bool rhsIsNull = (object)rhs == null;
            if (lhsIsNull || rhsIsNull)
            {
                if (lhsIsNull && rhsIsNull)
                    return true;
                return lhsIsNull ? IsNativeObjectDead(rhs) : IsNativeObjectDead(lhs);
            }
            return lhs.m_InstanceID == rhs.m_InstanceID;
        }

        // o must not be a null reference. Each test is one unsigned compare
        // of the pointer read by value: no IntPtr operator (the JIT calls
        // op_Inequality), no negation, and no ToPointer() (it takes the
        // field's address, which costs a second null test and an lea), so the
        // inlined operator is a null test, one load and one compare.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static unsafe bool IsNativeObjectAlive(Object o)
        {
            return (ulong)(void*)o.m_CachedPtr > 0;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static unsafe bool IsNativeObjectDead(Object o)
        {
            return (ulong)(void*)o.m_CachedPtr == 0;
        }

        // Only a null reference is refused: a destroyed object passes.
        static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        // These tests are written as plain returns, a live object's first:
        // the JIT merges every return of an inlined method into one register,
        // where a returned `||` or `&&` is merged a second time (through a
        // stack slot when registers run short), and lays the blocks out in
        // order, so the common case falls through.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static implicit operator bool(Object exists)
        {
            if ((object)exists != null)
                return IsNativeObjectAlive(exists);
            return false;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool operator ==(Object x, Object y)
        {
            if ((object)y == null)
            {
                if ((object)x != null)
                    return IsNativeObjectDead(x);
                return true;
            }
            return CompareBaseObjects(x, y);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool operator !=(Object x, Object y)
        {
            if ((object)y == null)
            {
                if ((object)x != null)
                    return IsNativeObjectAlive(x);
                return false;
            }
            return !CompareBaseObjects(x, y);
        }

        // A copy of the object (of its whole game object, for a game object
        // or a component: the copy's counterpart is returned), named with
        // "(Clone)" appended.
        [ResultTypeRule(ResultTypeRule.TypeOfFirstArgument)]
        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, kInstantiateNull);
            return Internal_CloneSingle(original);
        }

        // The same, placed at the world position and rotation.
        [ResultTypeRule(ResultTypeRule.TypeOfFirstArgument)]
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, kInstantiateNull);
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        [ResultTypeRule(ResultTypeRule.TypeOfFirstArgument)]
        public static T Instantiate<T>(T original) where T : Object
        {
            CheckNullArgument(original, kInstantiateNull);
            return (T)Internal_CloneSingle(original);
        }

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0f);
        }

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0f);
        }

        // The first object of the type, or null.
        [ResultTypeRule(ResultTypeRule.TypeNamedByFirstArgument)]
        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }

        [ResultTypeRule(ResultTypeRule.GenericTypeArgument)]
        public static T FindObjectOfType<T>() where T : Object
        {
            return (T)FindObjectOfType(typeof(T));
        }

        [ResultTypeRule(ResultTypeRule.ArrayOfGenericTypeArgument)]
        public static T[] FindObjectsOfType<T>() where T : Object
        {
            return Resources.ConvertObjects<T>(FindObjectsOfType(typeof(T)));
        }
    }
}

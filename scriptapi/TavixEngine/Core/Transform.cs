using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // Position, rotation and scale in the hierarchy. All state lives in the
    // native transform; the bound accessors (generated part) pass value
    // types by address, and what is here derives from them: world Euler
    // angles and axes, relative moves and turns, the children as an
    // enumeration.
    public partial class Transform : Component, IEnumerable
    {
        const string kRectTransformParentWarning =
            "Setting the parent of a RectTransform through the parent property keeps its world position, which " +
            "UI elements rarely want. Use SetParent(parent, false) to keep the local layout instead.";

        public Vector3 position
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_position(ref value); }
        }

        public Vector3 localPosition
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_localPosition(ref value); }
        }

        public Quaternion rotation
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_rotation(ref value); }
        }

        public Quaternion localRotation
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_localRotation(ref value); }
        }

        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        public Vector3 localScale
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_localScale(ref value); }
        }

        // Degrees of the world rotation, derived on every read; setting
        // replaces the whole world rotation.
        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.Euler(value); }
        }

        public Vector3 right
        {
            get { return rotation * Vector3.right; }
        }

        public Vector3 up
        {
            get { return rotation * Vector3.up; }
        }

        public Vector3 forward
        {
            get { return rotation * Vector3.forward; }
        }

        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        public Transform parent
        {
            get { return parentInternal; }
            set
            {
                if (this is RectTransform)
                    Debug.LogWarning(kRectTransformParentWarning, this);
                parentInternal = value;
            }
        }

        public void SetParent(Transform parent)
        {
            SetParent(parent, true);
        }

        // Space.World adds the vector as it is; any other space turns it by
        // the rotation first (no scale). One write of the position either way.
        public void Translate(Vector3 translation, Space relativeTo)
        {
            if (relativeTo == Space.World)
                position = position + translation;
            else
                position = position + TransformDirection(translation);
        }

        public void Translate(Vector3 translation)
        {
            Translate(translation, Space.Self);
        }

        public void Translate(float x, float y, float z, Space relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), Space.Self);
        }

        // Space.Self turns about the transform's own axes (on the right of
        // the local rotation); any other space about the world axes: the turn
        // conjugated into the transform's frame, on the right of the world
        // rotation.
        public void Rotate(Vector3 eulerAngles, Space relativeTo)
        {
            Quaternion turn = Quaternion.Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (relativeTo == Space.Self)
                localRotation = localRotation * turn;
            else
                rotation = rotation * (Quaternion.Inverse(rotation) * turn * rotation);
        }

        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, Space.Self);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), Space.Self);
        }

        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        public void LookAt(Vector3 worldPosition)
        {
            LookAt(worldPosition, Vector3.up);
        }

        // A null or destroyed target changes nothing.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        public void LookAt(Transform target)
        {
            LookAt(target, Vector3.up);
        }

        public Vector3 TransformDirection(Vector3 direction)
        {
            Vector3 value;
            INTERNAL_CALL_TransformDirection(this, ref direction, out value);
            return value;
        }

        public Vector3 TransformPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_TransformPoint(this, ref position, out value);
            return value;
        }

        public Vector3 InverseTransformPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_InverseTransformPoint(this, ref position, out value);
            return value;
        }

        // The direct children, in child order. The count is read at every
        // step, so children added during the walk are reached.
        public IEnumerator GetEnumerator()
        {
            return new Enumerator(this);
        }

        sealed class Enumerator : IEnumerator
        {
            readonly Transform outer;
            int currentIndex = -1;

            internal Enumerator(Transform outer)
            {
                this.outer = outer;
            }

            // Before MoveNext or after it returned false, GetChild raises its
            // out-of-bounds exception.
            public object Current
            {
                get { return outer.GetChild(currentIndex); }
            }

            public bool MoveNext()
            {
                int childCount = outer.childCount;
                return ++currentIndex < childCount;
            }

            public void Reset()
            {
                currentIndex = -1;
            }
        }
    }
}

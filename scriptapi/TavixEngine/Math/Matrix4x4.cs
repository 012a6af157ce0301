using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A 4x4 float matrix (64 bytes) stored column by column, as native code
    // hands it out: the element in row r and column c is at position r + 4c.
    [StructLayout(LayoutKind.Sequential)]
    public struct Matrix4x4
    {
        public float m00;
        public float m10;
        public float m20;
        public float m30;
        public float m01;
        public float m11;
        public float m21;
        public float m31;
        public float m02;
        public float m12;
        public float m22;
        public float m32;
        public float m03;
        public float m13;
        public float m23;
        public float m33;

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return m00;
                    case 1: return m10;
                    case 2: return m20;
                    case 3: return m30;
                    case 4: return m01;
                    case 5: return m11;
                    case 6: return m21;
                    case 7: return m31;
                    case 8: return m02;
                    case 9: return m12;
                    case 10: return m22;
                    case 11: return m32;
                    case 12: return m03;
                    case 13: return m13;
                    case 14: return m23;
                    case 15: return m33;
                    default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
        }

        // Only the position row + column * 4 is checked: [4, 0] reads position 4.
        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
        }

        public Vector4 GetColumn(int i)
        {
            return new Vector4(this[i * 4], this[i * 4 + 1], this[i * 4 + 2], this[i * 4 + 3]);
        }

        // v as a point: the rotation, scale and translation parts, no projection.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 MultiplyPoint3x4(Vector3 v)
        {
            return new Vector3(((m00 * v.x + m01 * v.y) + m02 * v.z) + m03,
                               ((m10 * v.x + m11 * v.y) + m12 * v.z) + m13,
                               ((m20 * v.x + m21 * v.y) + m22 * v.z) + m23);
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                   (GetColumn(3).GetHashCode() >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0)) && GetColumn(1).Equals(m.GetColumn(1)) &&
                   GetColumn(2).Equals(m.GetColumn(2)) && GetColumn(3).Equals(m.GetColumn(3));
        }

        // Row by row.
        public override string ToString()
        {
            return StringFormatter.Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n" +
                                          "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                          m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32,
                                          m33);
        }
    }
}

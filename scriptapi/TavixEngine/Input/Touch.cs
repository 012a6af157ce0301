using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Shell: the managed layout native code shares; its members come with its own code.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        public int m_FingerId;
        public Vector2 m_Position;
        public Vector2 m_RawPosition;
        public Vector2 m_PositionDelta;
        public float m_TimeDelta;
        public int m_TapCount;
        public int m_Phase;
        public int m_Type;
        public float m_Pressure;
        public float m_maximumPossiblePressure;
        public float m_Radius;
        public float m_RadiusVariance;
        public float m_AltitudeAngle;
        public float m_AzimuthAngle;
    }
}

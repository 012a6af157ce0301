using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One touch as the input API returns it: the first 68 bytes of an entry of
    // the engine's touch table (17 words), copied as they are. Scripts read
    // the finger, position, phase and type; the rest travels along unchanged.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        int m_FingerId;
        Vector2 m_Position;  // pixels
        Vector2 m_RawPosition;  // as the platform reported it
        Vector2 m_PositionDelta;  // since the last frame
        float m_TimeDelta;  // seconds since the last change
        int m_TapCount;
        int m_Phase;
        int m_Type;
        float m_Pressure;  // 1 when the device reports none
        float m_MaximumPossiblePressure;  // 1 when the device reports none
        float m_Radius;
        float m_RadiusVariance;
        float m_AltitudeAngle;
        float m_AzimuthAngle;

        public int fingerId
        {
            get { return m_FingerId; }
        }

        public Vector2 position
        {
            get { return m_Position; }
        }

        public TouchPhase phase
        {
            get { return (TouchPhase)m_Phase; }
        }

        public TouchType type
        {
            get { return (TouchType)m_Type; }
        }
    }
}

// The whole-frame benchmark's mover: every frame it writes the position of
// every sprite renderer's transform (its home in the field plus one offset
// that circles with the frames).
using TavixEngine;

namespace TavixSpriteFrameBench
{
    public class SpriteMover : MonoBehaviour
    {
        Transform[] m_Sprites;
        Vector3[] m_Homes;
        int m_Frame;

        void Update()
        {
            if (m_Sprites == null)
            {
                SpriteRenderer[] renderers = FindObjectsOfType<SpriteRenderer>();
                m_Sprites = new Transform[renderers.Length];
                m_Homes = new Vector3[renderers.Length];
                for (int i = 0; i < renderers.Length; ++i)
                {
                    m_Sprites[i] = renderers[i].transform;
                    m_Homes[i] = m_Sprites[i].position;
                }
            }
            ++m_Frame;
            float phase = m_Frame * 0.05f;
            Vector3 offset = new Vector3(Mathf.Sin(phase) * 0.1f, Mathf.Cos(phase) * 0.1f, 0f);
            for (int i = 0; i < m_Sprites.Length; ++i)
                m_Sprites[i].position = m_Homes[i] + offset;
        }
    }
}

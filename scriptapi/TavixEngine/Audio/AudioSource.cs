using System;

namespace TavixEngine
{
    public sealed partial class AudioSource : Behaviour
    {
        // Plays the clip now.
        public void Play()
        {
            Play(0UL);
        }

        // Plays the clip once at the source's volume.
        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }
    }
}

using System;

namespace TavixEngine
{
    // Shell: native code finds it by name; its members come with its own code.
    public sealed class AudioSettings
    {
        static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged) {}
    }
}

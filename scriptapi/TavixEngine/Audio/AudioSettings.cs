using System;

namespace TavixEngine
{
    // The audio output's notification: the audio code calls the invoker by
    // name after the output configuration changed.
    public sealed class AudioSettings
    {
        public delegate void ConfigurationChangeHandler(bool deviceWasChanged);

        public static event ConfigurationChangeHandler OnAudioConfigurationChanged;

        static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
            ConfigurationChangeHandler handler = OnAudioConfigurationChanged;
            if (handler != null)
                handler(deviceWasChanged);
        }
    }
}

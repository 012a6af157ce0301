// What a tween does at the end of a pass.
public enum RepeatMode
{
    Once = 0,
    Restart = 1,
    BackAndForth = 2
}

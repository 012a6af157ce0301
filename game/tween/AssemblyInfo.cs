using System.Runtime.CompilerServices;

// The curve table is the library's own; its tests and benchmarks read it.
[assembly: InternalsVisibleTo("TavixTween.Tests")]
[assembly: InternalsVisibleTo("TavixTweenBench")]

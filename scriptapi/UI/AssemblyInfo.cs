using System.Reflection;
using System.Runtime.CompilerServices;

// The UI library's building blocks (pools, sets, setters, tweens) are the
// library's own; only its tests and benchmarks see them.
[assembly: AssemblyVersion("0.0.0.0")]
[assembly: InternalsVisibleTo("TavixEngine.UI.Tests")]
[assembly: InternalsVisibleTo("TavixUIBench")]

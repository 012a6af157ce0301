using System.Reflection;
using System.Runtime.CompilerServices;

// Looked up by its full name "TavixEngine, Version=0.0.0.0, Culture=neutral,
// PublicKeyToken=null": the version stays 0.0.0.0 and the assembly unsigned.
[assembly: AssemblyVersion("0.0.0.0")]
[assembly: InternalsVisibleTo("TavixEngine.Tests")]
// The UI library places text quads through an internal call of the canvas renderer.
[assembly: InternalsVisibleTo("TavixEngine.UI")]
// The mouse-message benchmark's baseline makes the internal ray-cast calls itself.
[assembly: InternalsVisibleTo("TavixMouseBench")]
// The script physics benchmark's baselines make the internal calls themselves.
[assembly: InternalsVisibleTo("TavixPhysicsBench")]
// The GUI style benchmark's baseline calls the internal measuring call itself.
[assembly: InternalsVisibleTo("TavixGUIStyleBench")]
// The GUI layout benchmark builds layout trees itself.
[assembly: InternalsVisibleTo("TavixGUILayoutBench")]

using System;

namespace TavixEngine
{
    // A loaded asset bundle: its assets by name and type.
    public sealed partial class AssetBundle : Object
    {
        public Object LoadAsset(string name)
        {
            return LoadAsset(name, typeof(Object));
        }

        public T LoadAsset<T>(string name) where T : Object
        {
            return (T)LoadAsset(name, typeof(T));
        }

        // The first asset of the name whose class is the type or derives from
        // it; null when none. The arguments are checked before the engine is
        // asked: name not null, not empty, then the type not null.
        public Object LoadAsset(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException(ScriptApiTexts.AssetNameNull);
            if (name.Length == 0)
                throw new ArgumentException(ScriptApiTexts.AssetNameEmpty);
            if (type == null)
                throw new NullReferenceException(ScriptApiTexts.AssetTypeNull);
            return LoadAsset_Internal(name, type);
        }
    }
}

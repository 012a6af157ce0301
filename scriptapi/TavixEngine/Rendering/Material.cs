using System;

namespace TavixEngine
{
    // A shader with its property values. Properties are named by string or
    // by number; a name is turned into its number on every call (nothing is
    // cached here, so a name always means what the shader system says).
    public partial class Material : Object
    {
        const string kMainColor = "_Color";
        const string kMainTexture = "_MainTex";

        // A copy of the source material, bound to this wrapper.
        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        // The main colour, the shader property "_Color".
        public Color color
        {
            get { return GetColor(kMainColor); }
            set { SetColor(kMainColor, value); }
        }

        // The main texture, the shader property "_MainTex".
        public Texture mainTexture
        {
            get { return GetTexture(kMainTexture); }
        }

        public Color GetColor(string propertyName)
        {
            return GetColor(Shader.PropertyToID(propertyName));
        }

        public Color GetColor(int nameID)
        {
            Color value = new Color();
            INTERNAL_CALL_GetColor(this, nameID, out value);
            return value;
        }

        public void SetColor(string propertyName, Color color)
        {
            SetColor(Shader.PropertyToID(propertyName), color);
        }

        public void SetColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref color);
        }

        public Texture GetTexture(string propertyName)
        {
            return GetTexture(Shader.PropertyToID(propertyName));
        }

        public void SetFloat(string propertyName, float value)
        {
            SetFloat(Shader.PropertyToID(propertyName), value);
        }

        // Materials keep integers as floats.
        public void SetInt(string propertyName, int value)
        {
            SetFloat(propertyName, (float)value);
        }

        public bool HasProperty(string propertyName)
        {
            return HasProperty(Shader.PropertyToID(propertyName));
        }
    }
}

using System;

namespace TavixEngine
{
    public partial class Material : Object
    {
        // The main colour, the shader property "_Color".
        public Color color
        {
            get { return GetColor("_Color"); }
            set { SetColor("_Color", value); }
        }

        public Color GetColor(string propertyName)
        {
            Color value;
            INTERNAL_CALL_GetColor(this, Shader.PropertyToID(propertyName), out value);
            return value;
        }

        public void SetColor(string propertyName, Color color)
        {
            INTERNAL_CALL_SetColor(this, Shader.PropertyToID(propertyName), ref color);
        }
    }
}

/*
 * Keeps a flare's texture as a PPtr, which does not own it.
 */
#include "Runtime/Effects/Flare.h"

#include "Runtime/Textures/Texture.h"

IMPLEMENT_OBJECT_CLASS(Flare, false)

void Flare::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
}

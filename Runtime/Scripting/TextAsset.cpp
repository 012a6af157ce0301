/*
 * Implements a text asset's default operations and its serialized layout. SetScriptText runs
 * through the virtual SetScript, so a subclass that overrides only SetScript also changes what
 * SetScriptText does. One Transfer body serves reading, writing, remapping and type description.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Serialize/TransferUtility.h"

bool TextAsset::SetScript(std::string_view text, bool)
{
    AssignScript(text);
    return true;
}

void TextAsset::SetScriptText(std::string_view text) { SetScript(text, false); }

const char* TextAsset::GetScriptClassName() const { return ""; }

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored order, and it differs from the members' declaration
    // order; swapping them would change the data layout.
    transfer.Transfer(m_Script, "m_Script", kTextAreaMetaFlag | kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

// Subclasses call this body from their own transfers: one instance per kind.
template void TextAsset::Transfer<BinaryWrite>(BinaryWrite&);
template void TextAsset::Transfer<BinaryRead>(BinaryRead&);
template void TextAsset::Transfer<ReferenceRemap>(ReferenceRemap&);
template void TextAsset::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void TextAsset::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void TextAsset::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(TextAsset, false)

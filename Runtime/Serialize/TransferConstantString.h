#pragma once
// Transfers a ConstantString in the stored form of a string field ("string":
// an array of char, then alignment), through a TempString: reads
// assign the text read under the given label (an absent field in a versioned
// read keeps the current text; an unchanged text keeps its block), writes
// and type trees see the current text. Remapping has nothing to do: a name
// holds no references.

#include <string>
#include <type_traits>

#include "Runtime/Serialize/ConstantString.h"
#include "Runtime/Serialize/TempString.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

template<class TransferFunction>
void TransferConstantString(TransferFunction& transfer, ConstantString& value, const char* name, int32_t label,
                            uint32_t metaFlags = 0)
{
    if constexpr (TransferFunction::kIsReading)
    {
        TempString text(value.c_str());
        transfer.Transfer(text, name, metaFlags);
        if (value != text.c_str())
            value.Assign(text.c_str(), label);
    }
    else if constexpr (TransferFunction::kIsWriting || std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        TempString text(value.c_str());
        transfer.Transfer(text, name, metaFlags);
    }
}

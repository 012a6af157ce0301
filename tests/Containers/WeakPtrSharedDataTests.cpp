#include <gtest/gtest.h>

#include "Runtime/Containers/WeakPtrSharedData.h"

TEST(WeakPtrSharedData, HoldersKeepTheBlockAndTheOwnerClearsTheTarget)
{
    int channel = 5;
    WeakPtrSharedData::Typed<int>* data = WeakPtrSharedData::Create(kMemAudio, &channel);
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(kMemAudio, data->GetMemoryLabel());
    data->AddRef();  // a weak holder
    EXPECT_EQ(2, data->GetRefCount());
    data->ClearTarget();  // the channel dies
    data->Release();
    EXPECT_EQ(nullptr, data->GetTarget());
    data->Release();  // the last holder frees the block (AddressSanitizer checks the rest)
}

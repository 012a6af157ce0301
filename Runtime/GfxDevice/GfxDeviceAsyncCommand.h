#pragma once
// An asynchronous device command (GfxDevice::ExecuteAsync): a function run
// with a reference-counted argument once a job fence is done. The argument's
// owner derives from Arg and frees it (under TempJobAlloc) when the last
// reference goes (GfxDevice::ReleaseAsyncCommandArg).

#include "Runtime/Containers/ThreadSharedObject.h"

struct GfxDeviceAsyncCommand
{
    class Arg : public ThreadSharedObject
    {
    };
    typedef void (*Func)(Arg* argument);
};

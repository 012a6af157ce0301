#pragma once
// LoadProgress: the progress record of a threaded load, owned by the caller
// (a load operation). After each object a load visits, the done count rises
// by one (never above the total) and the optional output becomes
// done * weight / total (1 when the total is 0); after each object read,
// every callback runs with the object on the loading thread.

#include <cstdint>
#include <vector>

class Object;

struct LoadProgress
{
    typedef void (*ObjectCallback)(Object* object, void* userData);
    struct Callback
    {
        ObjectCallback function;
        void* userData;
    };

    float* output = nullptr;
    float weight = 0.0f;
    int32_t totalObjectCount = 0;
    int32_t objectsDone = 0;
    std::vector<Callback> callbacks;

    void Advance()
    {
        objectsDone = objectsDone + 1 < totalObjectCount ? objectsDone + 1 : totalObjectCount;
        if (output != nullptr)
            *output = totalObjectCount == 0 ? 1.0f : float(objectsDone) * weight / float(totalObjectCount);
    }
    void ObjectRead(Object* object) const
    {
        for (const Callback& callback : callbacks)
            callback.function(object, callback.userData);
    }
};

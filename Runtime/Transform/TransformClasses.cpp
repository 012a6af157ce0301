#include "Runtime/Transform/TransformClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Transform/Transform.h"

void RegisterTransformClasses()
{
    AddClassRegistration<Transform>();
}

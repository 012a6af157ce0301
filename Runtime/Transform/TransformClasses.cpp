/*
 * Hands Transform and RectTransform to the class-registration table; of the two, only
 * RectTransform passes a callback, as second argument.
 */
#include "Runtime/Transform/TransformClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

void RegisterTransformClasses()
{
    AddClassRegistration<Transform>();
    AddClassRegistration<RectTransform>(nullptr, &RectTransform::PostInitializeClass);
}

#include "Runtime/Director/Memory/MotionOutput.h"

namespace kinovar
{
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const HumanPoseMask& mask)
{
    const bool root = mask.Test(kHumanPoseMaskRootBit);
    if (rootMotion || (humanoid && root))
    {
        destination.velocity = source.velocity;
        destination.angularVelocity = source.angularVelocity;
        destination.gravityWeight = source.gravityWeight;
    }
    if (rootMotion)
    {
        destination.motionX = source.motionX;
        destination.motionStartX = source.motionStartX;
        destination.motionStopX = source.motionStopX;
    }
    if (!humanoid)
        return;
    if (root)
    {
        destination.prevRootX = source.prevRootX;
        destination.targetX = source.targetX;
    }
    if (mask.Test(kHumanPoseMaskLeftFootBit))
        destination.prevLeftFootX = source.prevLeftFootX;
    if (mask.Test(kHumanPoseMaskRightFootBit))
        destination.prevRightFootX = source.prevRightFootX;
    destination.rootMotionXZWeight = source.rootMotionXZWeight;
    destination.leftFootSpeed = source.leftFootSpeed;
    destination.leftFootAngularSpeed = source.leftFootAngularSpeed;
    destination.rightFootSpeed = source.rightFootSpeed;
    destination.rightFootAngularSpeed = source.rightFootAngularSpeed;
}
}

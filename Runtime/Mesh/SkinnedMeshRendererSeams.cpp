/*
 * Holds two process-wide pointers, a function table and a job hook, that start null; the setters
 * replace them without locking or taking ownership.
 */
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"

namespace
{
const SkinnedMeshRendererFunctions* s_Functions;
JobFunc s_AnimatorSkinningJobHook;
}

void SetSkinnedMeshRendererFunctions(const SkinnedMeshRendererFunctions* functions)
{
    s_Functions = functions;
}

const SkinnedMeshRendererFunctions* GetSkinnedMeshRendererFunctions()
{
    return s_Functions;
}

void SetAnimatorSkinningJobHook(JobFunc hook)
{
    s_AnimatorSkinningJobHook = hook;
}

JobFunc GetAnimatorSkinningJobHook()
{
    return s_AnimatorSkinningJobHook;
}

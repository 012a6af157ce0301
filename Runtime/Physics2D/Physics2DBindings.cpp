/*
 * Serves script calls on 2D physics and keeps the table of managed classes and field offsets that
 * native code uses to fill managed records. Calls on an object turn the managed object into its
 * native one and do nothing, or return null, when there is none. The ray calls run a native query
 * into a temporary list and copy the hits into managed records. The class table is built on first
 * use or by the scripting cache's rebuild callback, and emptied by its clean-up callback.
 */
#include "Runtime/Physics2D/Physics2DBindings.h"

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
Physics2DScriptingClasses s_Classes = {};
bool s_Built = false;
bool s_Registered = false;

int32_t FieldOffset(ScriptingClass* klass, const char* name)
{
    // A missing class is treated like a missing field, so BuildClasses can ask for every offset
    // without checking the lookup. Code that uses an offset must test for -1 first.
    ScriptingField* field = klass != nullptr ? ScriptingClassGetField(klass, name) : nullptr;
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}

void BuildClasses()
{
    s_Classes.collision2D = FindScriptingClassOrError("TavixEngine.dll", "TavixEngine", "Collision2D");
    s_Classes.contactPoint2D = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "ContactPoint2D");
    s_Classes.raycastHit2D = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "RaycastHit2D");
    s_Classes.collisionRigidbody = FieldOffset(s_Classes.collision2D, "m_Rigidbody");
    s_Classes.collisionCollider = FieldOffset(s_Classes.collision2D, "m_Collider");
    s_Classes.collisionContacts = FieldOffset(s_Classes.collision2D, "m_Contacts");
    s_Classes.collisionRelativeVelocity = FieldOffset(s_Classes.collision2D, "m_RelativeVelocity");
    s_Classes.collisionEnabled = FieldOffset(s_Classes.collision2D, "m_Enabled");
    // Set even when a class was not found, so a failed lookup is not repeated until CleanupClasses
    // has run.
    s_Built = true;
}

void CleanupClasses()
{
    // This makes the offsets 0, not -1, so only s_Built tells an emptied table from a filled one.
    s_Classes = Physics2DScriptingClasses();
    s_Built = false;
}
}

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    if (!s_Built)
        BuildClasses();
    // The reference stays valid across a reload, but the class pointers in it change, so they
    // should be read anew and not kept.
    return s_Classes;
}

void RegisterPhysics2DScriptingClasses()
{
    if (s_Registered)
        return;
    // Stays set for the life of the process, which keeps the callbacks from being registered
    // twice.
    s_Registered = true;
    RegisterScriptingCacheCallbacks(&BuildClasses, &CleanupClasses);
}

void Rigidbody2D_INTERNAL_get_velocity(ScriptingObject* self, Vector2f* value)
{
    // Without a native object *value keeps what the caller put there.
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        *value = rigidbody->GetVelocity();
}

void Rigidbody2D_INTERNAL_set_velocity(ScriptingObject* self, Vector2f* value)
{
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        rigidbody->SetVelocity(*value);
}

namespace
{
// A native hit as the script API's record: the collider as its wrapper.
void ToScripting(const RaycastHit2D& hit, ScriptingRaycastHit2D& out)
{
    // The collider is left out on purpose: it is a managed reference, and the callers write it
    // with ScriptingStoreReferenceAt.
    out.centroid = hit.centroid;
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.fraction = hit.fraction;
}
}

void Physics2D_INTERNAL_CALL_Internal_Raycast(Vector2f* origin, Vector2f* direction, float distance, int32_t layerMask,
                                              float minDepth, float maxDepth, ScriptingRaycastHit2D* raycastHit)
{
    RaycastHits2D hits(kMemTempAlloc);
    // On a miss the record is not written at all, so the caller sees the contents it passed in.
    if (Physics2DRaycast(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits, 1) == 0)
        return;
    ToScripting(hits[0], *raycastHit);
    ScriptingStoreReferenceAt(&raycastHit->collider, GetOrCreateScriptingWrapper(hits[0].collider));
}

ScriptingArray* Physics2D_INTERNAL_CALL_RaycastAll(Vector2f* origin, Vector2f* direction, float distance,
                                                   int32_t layerMask, float minDepth, float maxDepth)
{
    RaycastHits2D hits(kMemTempAlloc);
    Physics2DRaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    const int32_t elementSize = int32_t(sizeof(ScriptingRaycastHit2D));
    // The length is the number of hits, so a query without hits asks for an array of length 0.
    ScriptingArray* array = ScriptingArrayNew(GetPhysics2DScriptingClasses().raycastHit2D, elementSize,
                                              int32_t(hits.size()));
    // The null test stands in the loop condition, so a failed allocation skips the copying and
    // null is returned.
    for (int32_t i = 0; array != nullptr && i < int32_t(hits.size()); ++i)
    {
        auto* element = static_cast<ScriptingRaycastHit2D*>(ScriptingArrayElementAddress(array, i, elementSize));
        if (element == nullptr)
            break;
        ToScripting(hits[size_t(i)], *element);
        ScriptingStoreReferenceAt(&element->collider, GetOrCreateScriptingWrapper(hits[size_t(i)].collider));
    }
    return array;
}

ScriptingObject* Collider2D_get_attachedRigidbody(ScriptingObject* self)
{
    Collider2D* collider = GetNativeSelf<Collider2D>(self);
    if (collider == nullptr)
        return nullptr;
    Rigidbody2D* rigidbody = collider->GetAttachedRigidbody(true);
    return rigidbody != nullptr ? GetOrCreateScriptingWrapper(rigidbody) : nullptr;
}

#include "Runtime/Physics2D/Physics2DBindings.h"

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
Physics2DScriptingClasses s_Classes = {};
bool s_Built = false;
bool s_Registered = false;

int32_t FieldOffset(ScriptingClass* klass, const char* name)
{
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
    s_Built = true;
}

void CleanupClasses()
{
    s_Classes = Physics2DScriptingClasses();
    s_Built = false;
}
}

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    if (!s_Built)
        BuildClasses();
    return s_Classes;
}

void RegisterPhysics2DScriptingClasses()
{
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterScriptingCacheCallbacks(&BuildClasses, &CleanupClasses);
}

void Rigidbody2D_INTERNAL_get_velocity(ScriptingObject* self, Vector2f* value)
{
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        *value = rigidbody->GetVelocity();
}

void Rigidbody2D_INTERNAL_set_velocity(ScriptingObject* self, Vector2f* value)
{
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        rigidbody->SetVelocity(*value);
}

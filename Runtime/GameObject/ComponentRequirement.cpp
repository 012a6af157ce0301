/*
 * Turns one flat list of rules between classes into tables indexed by class ID, so that a query is
 * a plain array access. The first query fills the tables, copying requirements and conflicts to
 * the classes derived from the one a rule names. All tables sit in one heap object, created by the
 * start-up hook or on demand, whose built flag says whether the contents may be used. The fill
 * reads the class registry, so a query made before registration is complete would fix incomplete
 * lists until the next reset.
 */
#include "Runtime/GameObject/ComponentRequirement.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Requirements and conflicts work one way: a rule fills only the lists of its first class and that
// class's descendants. A conflict that must be found from either side needs two rows, as with 33
// against 102 and 102 against 33.
enum RuleKind
{
    kRequires,
    kConflicts,
    kMultipleAllowed,
};

// The table slot a rule fills belongs to a, and b is what gets appended there: the kClassCanvas
// row puts kClassRectTransform into required[kClassCanvas].
struct Rule
{
    RuleKind kind;
    ClassID a;
    ClassID b;  // unused for kMultipleAllowed
};

// Applied in this order; the order decides the order of each class's list.
const Rule kRules[] = {
    {kRequires, kClassRenderer, kClassTransform},
    {kRequires, 33, kClassTransform},
    {kRequires, 12, kClassTransform},
    {kRequires, 15, kClassTransform},
    {kRequires, 76, kClassTransform},
    {kRequires, kClassParticleSystem, kClassTransform},
    {kRequires, kClassParticleSystemRenderer, kClassTransform},
    {kRequires, kClassCamera, kClassTransform},
    {kRequires, kClassLight, kClassTransform},
    {kConflicts, 33, 102},
    {kConflicts, 102, 33},
    {kRequires, kClassSpriteRenderer, kClassTransform},
    {kConflicts, 33, kClassSpriteRenderer},
    {kConflicts, 23, kClassSpriteRenderer},
    {kConflicts, kClassSpriteRenderer, 33},
    {kConflicts, kClassSpriteRenderer, 23},
    {kRequires, kClassRigidbody, kClassTransform},
    // 3D bodies and colliders against 2D ones, both ways.
    {kConflicts, kClassRigidbody, kClassRigidbody2D},
    {kConflicts, kClassRigidbody, kClassCollider2D},
    {kConflicts, kClassRigidbody, 230},
    {kConflicts, kClassCollider, kClassRigidbody2D},
    {kConflicts, kClassCollider, kClassCollider2D},
    {kConflicts, kClassCollider, 230},
    {kConflicts, 57, kClassRigidbody2D},
    {kConflicts, 57, kClassCollider2D},
    {kConflicts, 57, 230},
    {kConflicts, 75, kClassRigidbody2D},
    {kConflicts, 75, kClassCollider2D},
    {kConflicts, 75, 230},
    {kRequires, kClassRigidbody2D, kClassTransform},
    {kRequires, kClassCollider2D, kClassTransform},
    {kRequires, 230, kClassTransform},
    {kMultipleAllowed, 231, 0},
    {kMultipleAllowed, 232, 0},
    {kMultipleAllowed, 255, 0},
    {kMultipleAllowed, 256, 0},
    {kMultipleAllowed, 233, 0},
    {kMultipleAllowed, 254, 0},
    {kMultipleAllowed, 257, 0},
    {kMultipleAllowed, 234, 0},
    {kMultipleAllowed, 235, 0},
    {kMultipleAllowed, 247, 0},
    {kRequires, 230, kClassRigidbody2D},
    {kRequires, 247, kClassRigidbody2D},
    {kConflicts, kClassRigidbody2D, kClassRigidbody},
    {kConflicts, kClassRigidbody2D, kClassCollider},
    {kConflicts, kClassRigidbody2D, 57},
    {kConflicts, kClassRigidbody2D, 75},
    {kConflicts, kClassCollider2D, kClassRigidbody},
    {kConflicts, kClassCollider2D, kClassCollider},
    {kConflicts, kClassCollider2D, 57},
    {kConflicts, kClassCollider2D, 75},
    {kConflicts, 230, kClassRigidbody},
    {kConflicts, 230, kClassCollider},
    {kConflicts, 230, 57},
    {kConflicts, 230, 75},
    {kConflicts, 246, kClassRigidbody},
    {kConflicts, 246, kClassCollider},
    {kConflicts, 246, 57},
    // 248 conflicts with itself: one per game object.
    {kConflicts, 248, kClassRigidbody},
    {kConflicts, 248, kClassCollider},
    {kConflicts, 248, 248},
    {kRequires, kClassGUIElement, kClassTransform},
    {kRequires, kClassAudioSource, kClassTransform},
    {kRequires, kClassAudioListener, kClassTransform},
    {kRequires, 167, kClassTransform},
    {kRequires, 169, kClassAudioBehaviour},
    {kRequires, 168, kClassAudioBehaviour},
    {kRequires, 170, kClassAudioBehaviour},
    {kRequires, 164, kClassAudioBehaviour},
    {kRequires, 165, kClassAudioBehaviour},
    {kRequires, 166, kClassAudioBehaviour},
    {kRequires, 102, kClassTransform},
    {kRequires, 102, 23},
    {kRequires, kClassCollider, kClassTransform},
    {kRequires, 57, kClassRigidbody},
    {kRequires, 75, kClassRigidbody},
    {kRequires, kClassFlareLayer, kClassCamera},
    {kRequires, kClassGUILayer, kClassCamera},
    {kRequires, 122, kClassTransform},
    {kRequires, kClassCanvas, kClassRectTransform},
    {kRequires, 183, kClassTransform},
    {kRequires, 183, 137},
    {kMultipleAllowed, 59, 0},
    {kMultipleAllowed, 138, 0},
    {kMultipleAllowed, 144, 0},
    {kMultipleAllowed, 153, 0},
    {kMultipleAllowed, 145, 0},
    {kMultipleAllowed, kClassAudioSource, 0},
    {kMultipleAllowed, 191, 0},
    {kMultipleAllowed, 45, 0},
    {kMultipleAllowed, kClassMonoBehaviour, 0},
    {kMultipleAllowed, kClassNetworkView, 0},
    {kMultipleAllowed, kClassBoxCollider, 0},
    {kMultipleAllowed, 135, 0},
    {kMultipleAllowed, 136, 0},
    {kMultipleAllowed, 64, 0},
    {kMultipleAllowed, 58, 0},
    {kMultipleAllowed, kClassBoxCollider2D, 0},
    {kMultipleAllowed, 68, 0},
    {kMultipleAllowed, 60, 0},
};

// Indexed by class ID: every ID of the registry has a slot.
struct ComponentRequirementTables
{
    // Rules are appended without a search for equal entries, so an ID can occur twice in one list
    // when rules for a class and for its base name the same b.
    ClassIDList required[kClassIDCount];
    ClassIDList conflicting[kClassIDCount];
    bool multipleAllowed[kClassIDCount];
    // The lists may be read only while this is true; a reset clears it and leaves the old lists in
    // place.
    bool built;
};

ComponentRequirementTables* s_Tables;
// Returned by reference for IDs outside the tables, so it needs static lifetime.
const ClassIDList s_Empty;

void CreateTables(void*)
{
    // Both the start-up hook and each query come through here. An existing object must be kept, or
    // the built lists would be lost and their memory leaked.
    if (s_Tables == nullptr)
        s_Tables = TAVIX_NEW(ComponentRequirementTables, kMemBaseObject)();
}

void DestroyTables(void*)
{
    TAVIX_DELETE(s_Tables, kMemBaseObject);
    // A query after the clean-up then creates a fresh object instead of reading freed memory.
    // References handed out earlier end here.
    s_Tables = nullptr;
}

RuntimeInitializeAndCleanup s_TablesInitialization(&CreateTables, &DestroyTables, 0);

bool IsValidClassID(ClassID classID)
{
    return classID >= 0 && classID < kClassIDCount;
}

// The class itself (registered or not) and every registered class derived from it.
void AppendToClassAndDerived(ClassIDList* lists, ClassID a, ClassID b, std::vector<ClassID>& scratch)
{
    // The buffer is shared by all rules of one build; classes left from the previous rule would
    // otherwise receive this rule too.
    scratch.clear();
    Object::FindAllDerivedClasses(a, scratch, false);
    // The search result may or may not contain the class itself. It is inserted only when missing,
    // so the rule still reaches an unregistered class and is not entered twice for a registered
    // one.
    bool sawSelf = false;
    for (ClassID derived : scratch)
        sawSelf |= derived == a;
    if (!sawSelf)
        scratch.insert(scratch.begin(), a);
    for (ClassID derived : scratch)
    {
        if (IsValidClassID(derived))
            lists[derived].push_back(b);
    }
}

ComponentRequirementTables& BuiltTables()
{
    // The start-up hook may not have run yet, or the clean-up may already have freed the object,
    // so the dereference below needs this call.
    CreateTables(nullptr);
    ComponentRequirementTables& tables = *s_Tables;
    if (tables.built)
        return tables;
    tables.built = true;
    // After a reset the previous contents are still there; appending to them would double each
    // list.
    for (int32_t i = 0; i < kClassIDCount; ++i)
    {
        tables.required[i].clear();
        tables.conflicting[i].clear();
        tables.multipleAllowed[i] = false;
    }
    std::vector<ClassID> scratch;
    // Walking the rules in order gives the lists their order. For class 183 the kClassTransform
    // row precedes the row for 137, so its list names the transform before 137.
    for (const Rule& rule : kRules)
    {
        switch (rule.kind)
        {
        case kRequires:
            AppendToClassAndDerived(tables.required, rule.a, rule.b, scratch);
            break;
        case kConflicts:
            AppendToClassAndDerived(tables.conflicting, rule.a, rule.b, scratch);
            break;
        case kMultipleAllowed:
            tables.multipleAllowed[rule.a] = true;
            break;
        }
    }
    return tables;
}
}

const ClassIDList& GetRequiredComponents(ClassID classID)
{
    ComponentRequirementTables& tables = BuiltTables();
    // The caller gets a reference into the tables, not a copy: the next rebuild changes the list
    // behind it.
    return IsValidClassID(classID) ? tables.required[classID] : s_Empty;
}

const ClassIDList& GetConflictingComponents(ClassID classID)
{
    ComponentRequirementTables& tables = BuiltTables();
    return IsValidClassID(classID) ? tables.conflicting[classID] : s_Empty;
}

bool AllowsMultipleComponents(ClassID classID)
{
    ComponentRequirementTables& tables = BuiltTables();
    // The range test has to come first, since it guards the array index.
    return IsValidClassID(classID) && tables.multipleAllowed[classID];
}

bool AreComponentRequirementTablesBuilt()
{
    // Looks at s_Tables directly, because going through BuiltTables would build the tables and
    // make the answer always true.
    return s_Tables != nullptr && s_Tables->built;
}

void ResetComponentRequirementTables()
{
    // Only marks the contents as stale. The lists keep their entries until the next query clears
    // and refills them.
    if (s_Tables != nullptr)
        s_Tables->built = false;
}

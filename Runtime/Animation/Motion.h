#pragma once
// Motion (class 207, abstract, base NamedObject): everything an animator can
// play. It keeps the user list through which animators, controllers and
// playables that use it learn that it changed ("OnDidModifyMotion") or is
// going away ("OnDidDeleteMotion"); either side's destruction removes the
// link from both. Stored as its NamedObject part. Main thread.

#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Math/Vector3.h"

class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject, kClassMotion)
public:
    Motion(int32_t memoryLabel, int32_t creationMode);
    ~Motion() override;

    // Unlinks every user.
    void CleanupBeforeDestroy() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    virtual float GetLength() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsLegacy() const = 0;
    // Links both ways with another object's user list.
    virtual void AddUser(UserList& user);

    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
};

#include "Runtime/Director/DirectorClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/DirectorPlayer.h"

void RegisterDirectorClasses()
{
    AddClassRegistration<DirectorPlayer>();
}

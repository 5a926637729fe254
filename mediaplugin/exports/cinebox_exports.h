// The five exports, for code linked with the plug-in's core (tests).
#pragma once

#include <host/modlet_abi.h>

extern "C" {
// kStillInUse while any object is live, otherwise kOk.
modlet::Result DllCanUnloadNow();
// Null outputs are skipped.
modlet::Result DllGetClassForm(const modlet::Guid* classId, std::uint32_t* size, modlet::CreateFunction* create,
                               modlet::DestroyFunction* destroy);
// Writes a list from the given allocator, ended by a record whose class and interface ids are
// zero.
modlet::Result DllGetClassInfo(modlet::HostAllocator* allocator, modlet::ClassInfoRecord** records);
// Always answers kNoSuchClass.
modlet::Result DllGetClassObject(const void*, const void*, void**);
modlet::Result DllGetInterface(modlet::InstanceHeader* instance, const modlet::Guid* classId, const modlet::Guid* iid,
                               void** out);
}

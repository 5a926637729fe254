// The C entry points of the plug-in library. No exception crosses them: each implementation
// catches everything and answers with its failure value.
#include <host/global_memory.h>
#include <host/pfl_abi.h>

#include "smtp_unit.h"

#define PFL_EXPORT extern "C" __attribute__((visibility("default")))

PFL_EXPORT int qlAbout() {
  return smtp::qlAbout();
}

PFL_EXPORT int qlSend(const host::HostContext* context, const char* server, const char* returnAddress,
                      const char* to, const char* subject, const char* body, const char* variable) {
  return smtp::qlSend(context, server, returnAddress, to, subject, body, variable);
}

PFL_EXPORT host::HGLOBAL qlImportText(const char* title) {
  return smtp::qlImportText(title);
}

PFL_EXPORT int qlHasWinsock() {
  return smtp::qlHasWinsock();
}

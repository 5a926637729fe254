// A small function library for the host tests: three described functions.
#include <cstring>

#include <host/global_memory.h>
#include <host/pfl_abi.h>
#include <host/resources.h>

// C linkage and default visibility keep the exported names unmangled and visible to the loader.
#define PFL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Each name ends in a NUL and the literal adds one more, so the list closes with an empty name.
const char kList[] = "fxCount\0fxEcho\0fxSet\0";
// NUL-separated fields: an empty first field, the result type, the argument types and the help
// text, as the library test reads them back.
const char kCount[] = "\0I\0V\0Result:=fxCount()\r\n\r\nAnswers 42.";
const char kEcho[] = "\0S\0S\0Result:=fxEcho(\"Text\")\r\n\r\nAnswers its argument.";
const char kSet[] = "\0I\0ASS\0Result:=fxSet(\"Variable\", \"Value\")\r\n\r\nSets a variable twice.";

// The name list sits under "1", and each description sits under its function's name in upper case.
const host::ResourceEntry kEntries[] = {
    {"DLL_HEADER", "1", kList, sizeof kList},
    {"DLL_HEADER", "FXCOUNT", kCount, sizeof kCount},
    {"DLL_HEADER", "FXECHO", kEcho, sizeof kEcho},
    {"DLL_HEADER", "FXSET", kSet, sizeof kSet},
};

}  // namespace

PFL_EXPORT const host::ResourceTable ResourceTable = {4, kEntries};

PFL_EXPORT int fxCount() {
  return 42;
}

PFL_EXPORT host::HGLOBAL fxEcho(const char* text) {
  size_t n = std::strlen(text) + 1;
  host::HGLOBAL block = host::GlobalAlloc(host::kGmemMoveable, n);
  std::memcpy(host::GlobalLock(block), text, n);
  host::GlobalUnlock(block);
  return block;
}

// Sets the variable twice through the host window, first to empty text and then to the value;
// these are the two log entries the test expects.
PFL_EXPORT int fxSet(const host::HostContext* context, const char* name, const char* value) {
  host::HostVariableRecord record;
  record.name = name;
  record.value = "";
  msgwin::sendMessage(context->hostWindow, host::kWmSetVariable, 0, msgwin::Lparam(&record));
  record.value = value;
  msgwin::sendMessage(context->hostWindow, host::kWmSetVariable, 0, msgwin::Lparam(&record));
  return 1;
}

// The function-description resources ("DLL_HEADER") the host reads to learn the functions' names,
// argument types and help texts.
#include <host/pfl_abi.h>
#include <host/resources.h>

namespace {

// Each name ends with a zero byte, and the literal adds its own closing zero, so the list ends
// with two zeros; sizeof counts both.
const char kFunctionList[] = "qlHasWinsock\0qlImportText\0qlSend\0qlAbout\0";

// The fields before the help text are separated by zero bytes, and the help text itself ends at
// the literal's closing zero, which sizeof in kEntries keeps.
const char kAbout[] =
    "\0I\0V\0"
    "Result:=qlAbout()\r\n"
    "\r\n"
    "This function shows the Quillet (SMTP) for Tutorix Aboutbox.\r\n"
    "\r\n"
    "Returns 1 if successful, otherwise 0.";

const char kHasWinsock[] =
    "\0I\0V\0"
    "Result:=qlHasWinsock()\r\n"
    "\r\n"
    "This function returns 1 if wsock32.dll is found on the system, otherwise 0.";

const char kImportText[] =
    "\0S\0S\0"
    "Result:=qlImportText(\"Title\")\r\n"
    "\r\n"
    "This function shows a File Open dialog and returns the selected filename, or \"0\" if the dialog is "
    "cancelled.";

// The help text names the arguments in the order qlSend takes them after its host context.
const char kSend[] =
    "\0I\0ASSSSSS\0"
    "Result:=qlSend(\"Server\", \"Return\", \"To\", \"Subject\", \"Body\", \"Variable\")\r\n"
    "\r\n"
    "This function sends an e-mail message via SMTP.\r\n"
    "\r\n"
    "\"Server\" specifies the host address of the SMTP server.\r\n"
    "\"Return\" specifies the sender address.\r\n"
    "\"To\" specifies the recipient address.\r\n"
    "\"Body\" specifies the message text.\r\n"
    "\r\n"
    "The result of the connection will be passed to the specified Tutorix variable.\r\n"
    "\r\n"
    "This function returns 1 if no error occurred, otherwise 0.";

// Each resource keeps its closing zero: the last field is zero-terminated too.
const host::ResourceEntry kEntries[] = {
    {host::kDescriptionResourceType, host::kFunctionListResource, kFunctionList, sizeof kFunctionList},
    {host::kDescriptionResourceType, "QLABOUT", kAbout, sizeof kAbout},
    {host::kDescriptionResourceType, "QLHASWINSOCK", kHasWinsock, sizeof kHasWinsock},
    {host::kDescriptionResourceType, "QLIMPORTTEXT", kImportText, sizeof kImportText},
    {host::kDescriptionResourceType, "QLSEND", kSend, sizeof kSend},
};

}  // namespace

// Exported with C linkage and default visibility so the host finds the table by its plain name;
// the count comes from the array's size, so an added entry is counted without further change.
extern "C" __attribute__((visibility("default")))
const host::ResourceTable ResourceTable = {sizeof kEntries / sizeof kEntries[0], kEntries};

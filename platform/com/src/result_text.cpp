/*
 * Turns an HRESULT into a short English sentence. resultDescription compares hr with each row of a
 * fixed table in table order and returns the text of the first match as a new std::string. A code
 * the table does not list gets the generic unspecified-error text.
 */
#include "com/result_text.h"

namespace com {

// Row pairs a code with a string literal, so the static constexpr table needs no construction at
// run time and its pointers stay valid for the whole program.
std::string resultDescription(HRESULT hr) {
  struct Row {
    HRESULT code;
    const char* text;
  };
  // clang-format off
  static constexpr Row rows[] = {
      {S_OK,                    "Success."},
      {S_FALSE,                 "Success (false)."},
      {E_NOTIMPL,               "Not implemented."},
      {E_NOINTERFACE,           "No such interface supported."},
      {E_POINTER,               "Invalid pointer."},
      {E_FAIL,                  "Unspecified error."},
      {E_UNEXPECTED,            "Catastrophic failure."},
      {E_OUTOFMEMORY,           "Out of memory."},
      {E_INVALIDARG,            "The parameter is incorrect."},
      {DISP_E_MEMBERNOTFOUND,   "Member not found."},
      {DISP_E_PARAMNOTFOUND,    "Parameter not found."},
      {DISP_E_TYPEMISMATCH,     "Type mismatch."},
      {DISP_E_UNKNOWNNAME,      "Unknown name."},
      {DISP_E_NONAMEDARGS,      "No named arguments."},
      {DISP_E_BADVARTYPE,       "Bad variable type."},
      {DISP_E_EXCEPTION,        "Exception occurred."},
      {DISP_E_OVERFLOW,         "Out of present range."},
      {DISP_E_BADINDEX,         "Invalid index."},
      {DISP_E_BADPARAMCOUNT,    "Invalid number of parameters."},
      {TYPE_E_REGISTRYACCESS,   "The registry store cannot be changed."},
      {TYPE_E_LIBNOTREGISTERED, "Library not registered."},
      {TYPE_E_CANTLOADLIBRARY,  "Error loading type library."},
      {CLASS_E_NOAGGREGATION,   "Class does not support aggregation."},
      {CLASS_E_CLASSNOTAVAILABLE, "Class not available from this server."},
      {REGDB_E_CLASSNOTREG,     "Class not registered."},
      {CONNECT_E_NOCONNECTION,  "No connection."},
      {CONNECT_E_ADVISELIMIT,   "The connection point takes no more sinks."},
      {CONNECT_E_CANNOTCONNECT, "The sink does not offer the events interface."},
      {CO_E_NOTINITIALIZED,     "CoInitialize has not been called."},
      {CO_E_CLASSSTRING,        "Invalid class string."},
      {CO_E_DLLNOTFOUND,        "The server library could not be loaded."},
      {CO_E_ERRORINDLL,         "The server library lacks its entry points."},
      {RPC_E_WRONG_THREAD,      "The object was called from another thread than its own."},
  };
  // clang-format on
  for (const Row& row : rows)
    if (row.code == hr) return row.text;
  // Any unlisted code, success or failure, lands here and reads the same as E_FAIL.
  return "Unspecified error.";
}

}  // namespace com

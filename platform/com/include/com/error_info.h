// Rich error information: a failing member leaves a description for its caller in the calling
// thread's error slot, which the caller collects with GetErrorInfo. Server members run their body
// through `guarded`, so no exception ever leaves an interface method.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "com/unknown.h"

namespace com {

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* iid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(uint32_t* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
  // S_OK when members of `iid` leave error information on failure.
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

// The calling thread's slot: Set takes a reference (null empties the slot); Get hands the held
// object over and empties the slot, answering S_FALSE when there was none.
HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info);
HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info);

// Puts a new error object with these texts into the calling thread's slot.
void setErrorDescription(const IID& iid, std::string_view source, std::string_view description);
// The description left in the slot (the slot is emptied); empty when there is none.
std::string takeErrorDescription();

// An exception that carries its own result code across an interface.
class OleError : public std::runtime_error {
 public:
  OleError(HRESULT code, const std::string& message) : std::runtime_error(message), code_(code) {}
  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

// Runs a member's body: the error slot is emptied first; an exception becomes E_UNEXPECTED (or
// the code an OleError carries) with its message as the error description.
template <typename Body>
HRESULT guarded(const IID& iid, std::string_view source, Body&& body) noexcept {
  SetErrorInfo(0, nullptr);
  try {
    return body();
  } catch (const OleError& e) {
    setErrorDescription(iid, source, e.what());
    return e.code();
  } catch (const std::exception& e) {
    setErrorDescription(iid, source, e.what());
    return E_UNEXPECTED;
  } catch (...) {
    setErrorDescription(iid, source, "Unexpected failure");
    return E_UNEXPECTED;
  }
}

}  // namespace com

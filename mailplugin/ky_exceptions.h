// The transport's exception family. Every mail plug-in failure is a std::runtime_error whose text
// comes from the plug-in's string table (or, for EServerError, the server's reply line).
#pragma once

#include <stdexcept>
#include <string>

namespace smtp {

class ESocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ETimedOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ECanceledError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EWinsockDLLError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A dial-up failure keeps the dial-up library's numeric code beside its text.
class ERASError : public std::runtime_error {
 public:
  ERASError(const std::string& message, unsigned code) : std::runtime_error(message), code_(code) {}
  unsigned code() const { return code_; }

 private:
  unsigned code_;
};

}  // namespace smtp

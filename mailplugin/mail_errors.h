// The mail plug-in reports every failure as an exception of this family; the exports catch them all.
#pragma once

#include <stdexcept>
#include <string>

namespace smtp {

// Base of every exception the plug-in raises; the message text is what the user or log sees.
class EMailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input/output failure: unreadable or unwritable files and streams, characters a line codec refuses.
class EInOutError : public EMailError {
 public:
  using EMailError::EMailError;
};

// An index outside a list.
class EListError : public EMailError {
 public:
  using EMailError::EMailError;
  static EListError outOfBounds(long index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
};

// A message that cannot be sent as it stands (missing sender or recipients).
class EMessageError : public EMailError {
 public:
  using EMailError::EMailError;
};

// A received message whose structure cannot be followed.
class EMessageParserError : public EMailError {
 public:
  using EMailError::EMailError;
};

}  // namespace smtp

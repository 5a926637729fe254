// The container's script: one step per line.
//
//   put NAME VALUE          get NAME            call NAME [ARG...]
//   wait EVENT [MS]         pump MS             save FILE          load FILE
//   use NAME                release NAME        cd FOLDER
//
// A value is an integer (32 bits, signed), "text" (with \" \\ \n escapes), true or false, or the name of an
// enumeration value of the object's type library; "&" before an argument passes it by reference.
// A file or folder name is the rest of its line. Empty lines and lines starting with "#" are skipped.
// "use NAME" makes the steps that follow act on the object of that name, created at its first use
// ("main" is the first object, made before the script starts); "release NAME" lets go of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace container {

struct ScriptValue {
  enum class Kind { Integer, Text, Boolean, Name };
  Kind kind = Kind::Integer;
  long long integer = 0;
  bool boolean = false;
  std::string text;  // the text, or the enumeration value's name
  bool byReference = false;
};

struct ScriptStep {
  enum class Kind { Put, Get, Call, Wait, Pump, Save, Load, Use, Release, Folder };
  Kind kind = Kind::Call;
  int line = 0;
  std::string name;  // member, event, file, folder or object
  std::vector<ScriptValue> arguments;
  int milliseconds = 0;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  int errorLine = 0;  // 0: the whole script parsed
  std::string error;
};

// Wait's time limit when the line gives none.
inline constexpr int kDefaultWaitMs = 30000;

ParsedScript parseScript(const std::string& text);

}  // namespace container

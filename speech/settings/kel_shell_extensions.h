// Context-menu verbs of a file type: "<ProgID>\shell\<verb>" with a "command" subkey under
// HKEY_CLASSES_ROOT, found through the extension's default value. The verbs live in the registry
// store; the Linux desktop reads desktop entries instead (desktop_verb_entries.h).
#pragma once

#include <QString>

class KelShellExtensions {
 public:
  // True when the verb key exists for the extension's file type ("txt" and ".txt" alike).
  bool ExistExplorerContextualExtension(const QString& In_Extension, const QString& In_KeyName);
  // Creates or overwrites the verb's menu text and command line; other values of the verb stay.
  void AddExplorerContextualExtension(const QString& In_Extension, const QString& In_KeyName,
                                      const QString& In_NewMenuVoice, const QString& In_CommandLine);
  // Deletes the command key and then the verb key (which stays when it has other subkeys).
  void RemoveExplorerContextualExtension(const QString& In_Extension, const QString& In_KeyName);
  // Gives an extension without a file type the file type `In_ProgId`, as an installer would; an
  // extension that has one keeps it.
  void RegisterFileType(const QString& In_Extension, const QString& In_ProgId);

 private:
  // The extension's ProgID, "" when the extension or its default value is missing or empty.
  static QString progId(const QString& extension);
  static QString extensionKey(const QString& extension);
  static QString verbKey(const QString& progId, const QString& keyName);
};

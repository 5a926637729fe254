/*
 * Adds, checks and removes context-menu verbs of a file type in the registry store through
 * KelRegistry. Each verb method first gets the extension's ProgID from the default value of
 * "HKEY_CLASSES_ROOT\.<ext>" through progId. It then builds "<ProgID>\shell\<verb>" with verbKey,
 * and an extension without a ProgID makes it return at once. Every call makes its own KelRegistry,
 * so calls share no state, and each write goes through a handle that ApriChiave opens and
 * ChiudiChiave closes right after.
 */
#include "settings/kel_shell_extensions.h"

#include <registry/registry_api.h>
#include <registry/registry_store.h>

#include "settings/kel_registry.h"

using registry::kHkeyClassesRoot;

QString KelShellExtensions::extensionKey(const QString& extension) {
  // Turns "txt" and ".txt" into the same key, ".txt".
  return extension.startsWith(u'.') ? extension : u'.' + extension;
}

QString KelShellExtensions::progId(const QString& extension) {
  if (extension.isEmpty()) return {};
  KelRegistry reg;
  QString value;
  // OttieniValore replaces this type with the one it reads, and nothing here checks it, so a
  // REG_DWORD default would come back as its decimal digits.
  auto type = static_cast<int32_t>(registry::kRegSz);
  // The empty name asks for the key's default value.
  if (!reg.OttieniValore(kHkeyClassesRoot, extensionKey(extension), QString(), value, type)) return {};
  return value;
}

void KelShellExtensions::RegisterFileType(const QString& In_Extension, const QString& In_ProgId) {
  // A default value that is present but empty also gives an empty ProgID, so such an extension
  // gets the new file type.
  if (In_Extension.isEmpty() || !progId(In_Extension).isEmpty()) return;
  KelRegistry reg;
  KelRegistry::HKEY key = 0;
  // The key is created first because ApriChiave fails on a key that does not exist; if either step
  // fails, nothing is written.
  if (reg.CreaChiave(kHkeyClassesRoot, extensionKey(In_Extension)) &&
      reg.ApriChiave(kHkeyClassesRoot, extensionKey(In_Extension), key)) {
    reg.ImpostaValoreStringa(key, QString(), In_ProgId);
    reg.ChiudiChiave(key);
  }
}

QString KelShellExtensions::verbKey(const QString& progId, const QString& keyName) {
  // Example: ProgID "txtfile" and verb "Orabel" give "txtfile\shell\Orabel".
  return progId + QStringLiteral("\\shell\\") + keyName;
}

bool KelShellExtensions::ExistExplorerContextualExtension(const QString& In_Extension,
                                                          const QString& In_KeyName) {
  // Without a ProgID the verb's path would start at "\shell\": no file type, so no verb.
  const QString id = progId(In_Extension);
  if (id.isEmpty()) return false;
  KelRegistry reg;
  return reg.ExistKey(kHkeyClassesRoot, verbKey(id, In_KeyName));
}

void KelShellExtensions::AddExplorerContextualExtension(const QString& In_Extension,
                                                        const QString& In_KeyName,
                                                        const QString& In_NewMenuVoice,
                                                        const QString& In_CommandLine) {
  const QString id = progId(In_Extension);
  if (id.isEmpty()) return;
  KelRegistry reg;
  const QString verb = verbKey(id, In_KeyName);
  const QString command = verb + QStringLiteral("\\command");
  // CreaChiave creates every missing key along the path, so this also creates the verb key; its
  // result is ignored, and the opens below decide what gets written.
  reg.CreaChiave(kHkeyClassesRoot, command);
  KelRegistry::HKEY key = 0;
  if (reg.ApriChiave(kHkeyClassesRoot, verb, key)) {
    reg.ImpostaValoreStringa(key, QString(), In_NewMenuVoice);
    reg.ChiudiChiave(key);
  }
  if (reg.ApriChiave(kHkeyClassesRoot, command, key)) {
    reg.ImpostaValoreStringa(key, QString(), In_CommandLine);
    reg.ChiudiChiave(key);
  }
}

void KelShellExtensions::RemoveExplorerContextualExtension(const QString& In_Extension,
                                                           const QString& In_KeyName) {
  const QString id = progId(In_Extension);
  if (id.isEmpty()) return;
  KelRegistry reg;
  const QString verb = verbKey(id, In_KeyName);
  // The command key goes first because CancellaChiave refuses a key that still has subkeys; in the
  // other order the verb key would stay.
  reg.CancellaChiave(kHkeyClassesRoot, verb + QStringLiteral("\\command"));
  reg.CancellaChiave(kHkeyClassesRoot, verb);
}

/*
 * Looks up speech tokens through the speech API's token categories and reads voice attributes from
 * the registry. EnumTokens turns the matching tokens of a category into pairs of description and
 * id. GetInstalledLanguages lists every voice with it, opens each voice's Attributes key under the
 * local-machine root and collects the first language of each, reading values through readString.
 */
#include "mrm_common.h"

#include "registry/registry_api.h"
#include "sapi/token_category.h"

namespace mrm {
namespace {

constexpr char kMachineRoot[] = "HKEY_LOCAL_MACHINE";

// The string value `name` of an open key; "" when it is missing or not readable.
QString readString(registry::HKEY key, const char* name) {
  uint32_t type = 0, size = 0;
  // The first call asks only for the size; a failed query or an empty value ends the read with "".
  if (registry::RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != registry::kErrorSuccess ||
      size == 0)
    return {};
  QByteArray data(int(size), '\0');
  if (registry::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(data.data()), &size) !=
      registry::kErrorSuccess)
    return {};
  // The second call reports the bytes it actually wrote, and the stored string's trailing NULs are
  // then stripped.
  data.truncate(int(size));
  while (data.endsWith('\0')) data.chop(1);
  return QString::fromUtf8(data);
}

}  // namespace

int32_t EnumTokens(const QString& categoryId, const QString& requiredAttributes,
                   const QString& optionalAttributes, TokenList& list) {
  list.clear();
  sapi::SpObjectTokenCategory category;
  if (long code = category.SetId(categoryId, false)) return int32_t(code);
  sapi::SpObjectTokenEnum tokens;
  if (long code = category.EnumTokens(requiredAttributes, optionalAttributes, &tokens)) return int32_t(code);
  unsigned long count = 0;
  if (long code = tokens.GetCount(&count)) return int32_t(code);
  for (unsigned long i = 0; i < count; ++i) {
    sapi::SpObjectToken token;
    if (long code = tokens.Next(&token)) return int32_t(code);
    // The empty name reads the token's default value; a token without one fails the whole lookup
    // with SPERR_NOT_FOUND.
    auto description = token.GetStringValue(QString());
    if (!description) return int32_t(sapi::SPERR_NOT_FOUND);
    list.push_back({*description, token.Id().toUtf8()});
  }
  return 0;
}

QString attributesKeyOf(const QByteArray& tokenId) {
  QString path = QString::fromUtf8(tokenId);
  // sizeof also counts the terminating NUL, so mid skips the 18 root characters plus the
  // separator: "HKEY_LOCAL_MACHINE\A" becomes "A".
  if (path.startsWith(kMachineRoot)) path = path.mid(int(sizeof kMachineRoot));  // the root and "\\"
  return path + "\\Attributes";
}

void GetInstalledLanguages(QStringList& list) {
  list.clear();
  TokenList voices;
  // The result code is ignored, so voices listed before a failure are still searched.
  EnumTokens(sapi::kCategoryVoices, {}, {}, voices);
  for (const TokenItem& voice : voices) {
    QString path = QString::fromUtf8(voice.tokenId);
    if (path.startsWith(kMachineRoot)) path = path.mid(int(sizeof kMachineRoot));  // the root and "\"
    registry::HKEY key = 0;
    if (registry::RegOpenKeyEx(registry::kHkeyLocalMachine, (path + "\\Attributes").toStdString(), 0,
                               registry::kKeyRead, &key) != registry::kErrorSuccess)
      continue;
    QString language = readString(key, "Language");
    registry::RegCloseKey(key);
    // Only the first of several ';'-separated languages counts: "409;9" gives "409".
    language = language.section(';', 0, 0);
    if (!language.isEmpty() && !list.contains(language)) list.append(language);
  }
}

}  // namespace mrm

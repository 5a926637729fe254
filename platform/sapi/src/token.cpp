/*
 * Keeps object tokens as keys in the user registry store under "<category>\Tokens\<name>": the
 * description is the key's unnamed value, the named values sit beside it and the attributes go in
 * an "Attributes" subkey. SpObjectToken reads these keys, and enumerateTokens filters a category's
 * subkeys by the required conditions and orders them by how many optional conditions they meet.
 * Writes run inside store().change batches. registerIn deletes a token before writing it, while
 * completeIn only adds values the key lacks. deviceTokens mirrors the audio device lists into
 * tokens, and only while token installation is switched on.
 */
#include "sapi/token.h"

#include <QStringList>
#include <algorithm>

#include "audio/devices.h"
#include "registry/registry_store.h"
#include "sapi/token_category.h"

namespace sapi {
namespace {

// Every read and write in this file goes to the user store, never to a machine-wide one.
registry::RegistryStore& store() {
  return registry::RegistryStore::user();
}
std::string utf8(const QString& s) {
  return s.toStdString();
}
// For example, a category "Voices" keeps its tokens under "Voices\Tokens".
QString tokensKey(const QString& categoryId) {
  return categoryId + "\\Tokens";
}

struct Condition {
  QString name, value;
};

// Example: "Gender=Female; Age" gives {Gender, Female} and {Age, empty}. Empty parts between
// semicolons are skipped. Names are trimmed, but values keep their spaces.
std::vector<Condition> parseConditions(const QString& text) {
  std::vector<Condition> list;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
    // Only the first '=' splits a part, so a value may itself contain '='.
    int eq = part.indexOf('=');
    list.push_back(eq < 0 ? Condition{part.trimmed(), {}}
                          : Condition{part.left(eq).trimmed(), part.mid(eq + 1)});
  }
  return list;
}

// An attribute may hold several values separated by ";" (a voice speaking two languages).
bool matches(const SpObjectToken& token, const Condition& c) {
  auto value = token.GetAttribute(c.name);
  if (!value) return false;
  // A condition without a value asks only that the attribute exists, even when its value is empty.
  if (c.value.isEmpty()) return true;
  // Example: an attribute holding "a;b" meets the condition "x=B", because the comparison ignores
  // letter case.
  const QStringList values = value->split(';');
  return std::any_of(values.begin(), values.end(),
                     [&](const QString& v) { return v.compare(c.value, Qt::CaseInsensitive) == 0; });
}

}  // namespace

std::optional<QString> SpObjectToken::GetAttribute(const QString& name) const {
  // A null token, one with an empty id, answers nothing and does not touch the store.
  if (id_.isEmpty()) return std::nullopt;
  auto v = store().stringValue(utf8(id_ + "\\Attributes"), utf8(name));
  if (!v) return std::nullopt;
  return QString::fromStdString(*v);
}

QString SpObjectToken::GetDescription(long) const {
  // The description is the key's unnamed value; the long argument is ignored, and a missing value
  // gives an empty string.
  return GetStringValue({}).value_or(QString());
}

std::optional<QString> SpObjectToken::GetStringValue(const QString& name) const {
  if (id_.isEmpty()) return std::nullopt;
  auto v = store().stringValue(utf8(id_), utf8(name));
  if (!v) return std::nullopt;
  return QString::fromStdString(*v);
}

std::vector<SpObjectToken> enumerateTokens(const QString& categoryId, const QString& required,
                                           const QString& optional) {
  const auto requiredList = parseConditions(required);
  const auto optionalList = parseConditions(optional);
  std::vector<std::pair<int, SpObjectToken>> scored;
  // The store's subkey order decides the order among tokens with equal scores.
  for (const std::string& name : store().subKeys(utf8(tokensKey(categoryId)))) {
    SpObjectToken token(tokensKey(categoryId) + "\\" + QString::fromStdString(name));
    if (!std::all_of(requiredList.begin(), requiredList.end(),
                     [&](const Condition& c) { return matches(token, c); }))
      continue;
    // Example: with optional "A=1;B=2", a token that has only B=2 scores 1.
    int score = int(std::count_if(optionalList.begin(), optionalList.end(),
                                  [&](const Condition& c) { return matches(token, c); }));
    scored.emplace_back(score, token);
  }
  // Sorts by falling score; the stable sort keeps store order for ties, so scores 0, 2, 2 come out
  // as the second, the third, the first.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<SpObjectToken> tokens;
  for (auto& [score, token] : scored) tokens.push_back(std::move(token));
  return tokens;
}

namespace {

using TokenList = std::vector<std::pair<QString, TokenData>>;

QString tokenId(const QString& categoryId, const QString& tokenName) {
  return tokensKey(categoryId) + "\\" + tokenName;
}

// Sets each of `values` the key lacks (any letter case); what it holds stays.
bool fillMissing(registry::RegistryBatch& batch, const QString& key,
                 const std::map<QString, QString>& values) {
  // Names are read once, before any write, and compared without regard to case, so a held "name"
  // counts as "Name".
  const auto held = batch.valueNames(utf8(key));
  bool ok = true;
  for (const auto& [name, value] : values) {
    const bool has = std::any_of(held.begin(), held.end(), [&, &name = name](const std::string& h) {
      return QString::fromStdString(h).compare(name, Qt::CaseInsensitive) == 0;
    });
    // setString is called before "&& ok", so one failed write does not stop the later ones.
    if (!has) ok = batch.setString(utf8(key), utf8(name), utf8(value)) && ok;
  }
  return ok;
}

// Adds the token where it is missing, then whatever of `data` it lacks.
bool completeIn(registry::RegistryBatch& batch, const QString& id, const TokenData& data) {
  // If this fails, no value is written for the token.
  if (!batch.createKey(utf8(id + "\\Attributes"))) return false;
  std::map<QString, QString> own = data.values;
  // The description overrides any entry with an empty name in data.values.
  own[QString()] = data.description;
  // Both are filled even when the first fails, so a later start has less to complete.
  const bool ownFilled = fillMissing(batch, id, own);
  const bool attributesFilled = fillMissing(batch, id + "\\Attributes", data.attributes);
  return ownFilled && attributesFilled;
}

// Registers the tokens afresh in one store change: the category's old tokens go when `replaceAll`,
// else only the ones of the same names.
bool registerIn(const QString& categoryId, const TokenList& tokens, bool replaceAll) {
  // The lambda's result becomes change's result. The first token that cannot be completed ends the
  // loop, so later tokens are not written.
  return store().change([&](registry::RegistryBatch& batch) {
    if (replaceAll) batch.deleteTree(utf8(tokensKey(categoryId)));
    for (const auto& [name, data] : tokens) {
      const QString id = tokenId(categoryId, name);
      // Deleting the token first makes completeIn write every value anew, so old values do not
      // survive under the same name.
      if (!replaceAll) batch.deleteTree(utf8(id));
      if (!completeIn(batch, id, data)) return false;
    }
    return true;
  });
}

}  // namespace

SpObjectToken registerToken(const QString& categoryId, const QString& tokenName, const TokenData& data) {
  // An empty SpObjectToken tells the caller that registration failed.
  if (!registerIn(categoryId, {{tokenName, data}}, false)) return {};
  return SpObjectToken(tokenId(categoryId, tokenName));
}

std::vector<QString> tokenNames(const QString& categoryId) {
  std::vector<QString> names;
  for (const std::string& name : store().subKeys(utf8(tokensKey(categoryId))))
    names.push_back(QString::fromStdString(name));
  return names;
}

bool completeTokens(const QString& categoryId, const TokenList& tokens) {
  bool ok = true;
  store().change([&](registry::RegistryBatch& batch) {
    // completeIn runs before "&& ok", so every token is tried even after a failure.
    for (const auto& [name, data] : tokens) ok = completeIn(batch, tokenId(categoryId, name), data) && ok;
    // The lambda returns true even after failures, so partial work is kept; failures reach the
    // caller only through ok.
    return true;  // what could be completed is kept
  });
  return ok;
}

void clearTokens(const QString& categoryId) {
  // This deletes straight from the store, outside a batch.
  store().deleteTree(utf8(tokensKey(categoryId)));
}

namespace {

// Registers the devices again only when the list differs from what the store holds, so that the
// order and the ids stay put from one call to the next.
std::vector<SpObjectToken> deviceTokens(const QString& categoryId,
                                        const std::vector<audio::DeviceInfo>& devices) {
  // Called without conditions, every token scores 0 and keeps the store's order.
  auto current = enumerateTokens(categoryId);
  // While installation is off, whatever the store holds is returned, even if it no longer fits the
  // devices.
  if (!tokenInstallation()) return current;
  bool same = current.size() == devices.size();
  // Compares position by position, on both device id and description, so a reordered list also
  // counts as a change.
  for (size_t i = 0; same && i < devices.size(); ++i)
    same = deviceIdOf(current[i]) == QString::fromStdString(devices[i].id) &&
           current[i].GetDescription() == QString::fromStdString(devices[i].description);
  if (same) return current;
  TokenList list;
  for (size_t i = 0; i < devices.size(); ++i) {
    const auto& d = devices[i];
    TokenData data;
    data.description = QString::fromStdString(d.description);
    data.attributes["Name"] = data.description;
    // Any kind other than PortAudio gets the second vendor name.
    data.attributes["Vendor"] = d.kind == audio::DeviceKind::PortAudio ? "PortAudio" : "Orabel";
    data.values["DeviceId"] = QString::fromStdString(d.id);
    // Token names keep the listing order in the store.
    list.emplace_back(QString("Device%1").arg(i, 3, 10, QChar('0')), std::move(data));
  }
  // replaceAll removes tokens of devices that are no longer listed.
  if (!registerIn(categoryId, list, true)) return {};
  std::vector<SpObjectToken> tokens;
  // The result is built from the names just written, in list order, without reading the store
  // again.
  for (const auto& entry : list) tokens.emplace_back(tokenId(categoryId, entry.first));
  return tokens;
}

}  // namespace

std::vector<SpObjectToken> audioOutputTokens() {
  return deviceTokens(kCategoryAudioOutput, audio::outputDevices());
}
std::vector<SpObjectToken> audioInputTokens() {
  return deviceTokens(kCategoryAudioInput, audio::inputDevices());
}

QString deviceIdOf(const SpObjectToken& audioToken) {
  // A token without a "DeviceId" value gives an empty string.
  return audioToken.GetStringValue("DeviceId").value_or(QString());
}

}  // namespace sapi

// Object tokens: the installed voices, audio outputs, audio inputs and recognizers.
//
// Summary: tokens live in the registry store under <category>\Tokens\<name>, with a default value
// (the description), an "Attributes" subkey (Name, Gender, Age, Language as hexadecimal LCIDs
// separated by ";", Vendor, ...) and engine values. enumerateTokens() lists a category in the order
// the tokens were registered, which is the same on every call. The voices of the engine in use and
// the audio devices of platform/audio are registered on first use (see voice.h and
// audioOutputTokens()/audioInputTokens()); other layers register their own with registerToken().
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sapi {

inline constexpr char kCategoryVoices[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech\\Voices";
inline constexpr char kCategoryAudioOutput[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech\\AudioOutput";
inline constexpr char kCategoryAudioInput[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech\\AudioInput";
inline constexpr char kCategoryRecognizers[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech\\Recognizers";

class SpObjectToken {
 public:
  SpObjectToken() = default;
  explicit SpObjectToken(QString id) : id_(std::move(id)) {}

  // The token's full registry path, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Speech\Voices\Tokens\X".
  const QString& Id() const { return id_; }
  bool isNull() const { return id_.isEmpty(); }
  // An attribute of the token; nothing when the token has no such attribute.
  std::optional<QString> GetAttribute(const QString& name) const;
  // The token's description; every locale gives the same text here.
  QString GetDescription(long locale = 0) const;
  // A value stored on the token key itself ("" is the default value).
  std::optional<QString> GetStringValue(const QString& name) const;

  bool operator==(const SpObjectToken& other) const { return id_ == other.id_; }

 private:
  QString id_;
};

// Tokens of a category whose attributes match every "Name=Value" of required (separated by ";",
// compared without regard to case; an empty text matches every token). Tokens matching more of
// optional come first; at equal count the registration order holds.
std::vector<SpObjectToken> enumerateTokens(const QString& categoryId, const QString& required = {},
                                           const QString& optional = {});

struct TokenData {
  QString description;
  std::map<QString, QString> attributes;
  std::map<QString, QString> values;  // stored on the token key
};
// Creates or rewrites the token <category>\Tokens\<tokenName>; returns it (a null token on failure).
SpObjectToken registerToken(const QString& categoryId, const QString& tokenName, const TokenData& data);
// The names of a category's tokens, in registration order.
std::vector<QString> tokenNames(const QString& categoryId);
// Adds each token <category>\Tokens\<name> where it is missing, and each of its data's values and
// attributes the token lacks, all in one store change; what a token already holds stays. False
// when the store refused.
bool completeTokens(const QString& categoryId, const std::vector<std::pair<QString, TokenData>>& tokens);
// Removes every token of a category.
void clearTokens(const QString& categoryId);

// The audio devices of platform/audio as tokens (registered afresh when the devices changed, unless
// token installation is off: see token_category.h); the
// value "DeviceId" of each token holds the platform/audio device id.
std::vector<SpObjectToken> audioOutputTokens();
std::vector<SpObjectToken> audioInputTokens();
QString deviceIdOf(const SpObjectToken& audioToken);

}  // namespace sapi

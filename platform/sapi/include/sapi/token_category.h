// A token category as an object with result codes: SetId names the category, EnumTokens lists
// its tokens through an enumerator (GetCount, Next).
//
// The voices category lists the voices of the engine in use and installs them as GetVoices does;
// the audio output category lists and installs the outputs as GetAudioOutputs does. With token
// installation switched off (tests that seed a store) every category is read as the store holds
// it, an empty one included.
#pragma once

#include <QString>
#include <vector>

#include "sapi/token.h"

namespace sapi {

inline constexpr long S_OK = 0;
inline constexpr long S_FALSE = 1;
inline constexpr long E_POINTER = long(0x80004003);
inline constexpr long SPERR_UNINITIALIZED = long(0x80045001);
inline constexpr long SPERR_NOT_FOUND = long(0x8004503A);

class SpObjectTokenEnum {
 public:
  SpObjectTokenEnum() = default;
  explicit SpObjectTokenEnum(std::vector<SpObjectToken> tokens) : tokens_(std::move(tokens)) {}

  long GetCount(unsigned long* count) const;
  // The next token into *token: S_OK, or S_FALSE when none is left.
  long Next(SpObjectToken* token);

 private:
  std::vector<SpObjectToken> tokens_;
  size_t next_ = 0;
};

class SpObjectTokenCategory {
 public:
  // SPERR_NOT_FOUND for a category the store does not hold, unless createIfMissing.
  long SetId(const QString& categoryId, bool createIfMissing);
  const QString& Id() const { return id_; }
  // Tokens matching required and ordered by optional (see enumerateTokens); SPERR_UNINITIALIZED
  // before SetId.
  long EnumTokens(const QString& required, const QString& optional, SpObjectTokenEnum* result) const;

 private:
  QString id_;
};

// Whether voices and audio outputs are written into the store on first use (the default).
void setTokenInstallation(bool on);
bool tokenInstallation();

}  // namespace sapi

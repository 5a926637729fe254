// Voice, output and language lookups over the speech API's token categories.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace mrm {

// One token of a lookup: its description and its id (8-bit, as the bridge takes it).
struct TokenItem {
  QString description;
  QByteArray tokenId;
};
using TokenList = std::vector<TokenItem>;

// Fills `list` (cleared first) with the tokens of a category that match the attribute texts
// ("Language=409;Gender=Female"; empty for no condition), in the enumerator's order. Answers 0 or
// the code of the first failing step; the items listed before a failure stay.
int32_t EnumTokens(const QString& categoryId, const QString& requiredAttributes,
                   const QString& optionalAttributes, TokenList& list);

// The key under HKEY_LOCAL_MACHINE holding a voice token's attributes: the id without its
// "HKEY_LOCAL_MACHINE\" root, plus "\Attributes".
QString attributesKeyOf(const QByteArray& tokenId);

// The distinct first languages of the installed voices ("409"), in order of first appearance.
void GetInstalledLanguages(QStringList& list);

}  // namespace mrm

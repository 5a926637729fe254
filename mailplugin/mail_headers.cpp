/*
 * Reads and edits a header block kept as one list entry per line. A lookup matches a name at the
 * start of an entry, ignoring case, and then collects the continuation entries that follow.
 * GetHeader and DeleteHeader add the colon first, so "To" does not match "Topic". GetHeaderValues
 * matches the bare prefix. FieldBodies returns the raw unfolded text, while the other readers
 * decode encoded words.
 */
#include "mail_headers.h"

#include "mime_codec.h"

namespace smtp {

namespace {

std::string withColon(std::string_view name) {
  std::string result(name);
  // A name that already ends in a colon is left as it is, so "Subject" and "Subject:" give the
  // same key.
  if (result.empty() || result.back() != ':') result += ':';
  return result;
}

bool isContinuation(const std::string& line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Splits at the commas not protected by a pair of double quotes; pieces before a comma are kept even
// when empty, the piece after the last comma only when it is not.
void addValues(std::string_view text, bool protectQuoted, TStringList& list) {
  // Each character gets one flag. In `"Doe, J" <j@x>, k@y` the comma inside the quotes is flagged,
  // so only the second comma splits. An unmatched opening quote protects nothing after it.
  std::vector<bool> isProtected(text.size(), false);
  if (protectQuoted) {
    std::size_t open = text.find('"');
    while (open != std::string_view::npos) {
      std::size_t close = text.find('"', open + 1);
      if (close == std::string_view::npos) break;
      for (std::size_t i = open + 1; i < close; ++i) isProtected[i] = true;
      open = text.find('"', close + 1);
    }
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',' && !isProtected[i]) {
      list.push_back(DecodeEncodedWords(trim(text.substr(start, i - start))));
      start = i + 1;
    }
  }
  std::string last = trim(text.substr(start));
  if (!last.empty()) list.push_back(DecodeEncodedWords(last));
}

}  // namespace

std::string TvxHeaders::GetHeader(std::string_view name) const {
  if (empty()) return {};
  const std::string key = withColon(name);
  for (std::size_t i = 0; i < size(); ++i) {
    const std::string& entry = (*this)[i];
    if (!startsWithText(entry, key)) continue;
    std::string value = trim(std::string_view(entry).substr(entry.find(':') + 1));
    for (std::size_t k = i + 1; k < size() && isContinuation((*this)[k]); ++k) {
      value += ' ';
      value += trim((*this)[k]);
    }
    // The key without its added colon is compared with the two names whose values are returned
    // undecoded.
    std::string_view bare = std::string_view(key).substr(0, key.size() - 1);
    if (sameText(bare, "Content-Type") || sameText(bare, "X-UIDL")) return value;
    return DecodeEncodedWords(value);
  }
  return {};
}

void TvxHeaders::GetHeaderValues(std::string_view name, TStringList& list) const {
  list.clear();
  std::size_t i = 0;
  while (i < size()) {
    const std::string& entry = (*this)[i];
    if (!startsWithText(entry, name)) {
      ++i;
      continue;
    }
    std::size_t colon = entry.find(':');
    // An entry that matches the name but has no colon ends the whole scan, so later matches are
    // not read.
    if (colon == std::string::npos) return;
    addValues(std::string_view(entry).substr(colon + 1), true, list);
    // Here any following entry without a colon counts as a continuation, even if it does not start
    // with a blank. Quotes in these entries do not protect commas.
    for (++i; i < size() && (*this)[i].find(':') == std::string::npos; ++i) {
      addValues((*this)[i], false, list);
    }
  }
}

TStringList TvxHeaders::FieldBodies(std::string_view name) const {
  TStringList bodies;
  for (std::size_t i = 0; i < size(); ++i) {
    const std::string& entry = (*this)[i];
    const std::size_t colon = entry.find(':');
    if (isContinuation(entry) || colon == std::string::npos ||
        !sameText(trimRight(entry.substr(0, colon)), name))
      continue;
    std::string body = entry.substr(colon + 1);
    // Continuation entries are appended with their leading blank, which is what unfolding needs.
    for (std::size_t k = i + 1; k < size() && isContinuation((*this)[k]); ++k) body += (*this)[k];
    bodies.push_back(trim(body));
  }
  return bodies;
}

void TvxHeaders::DeleteHeader(std::string_view name) {
  const std::string key = withColon(name);
  for (std::size_t i = 0; i < size(); ++i) {
    if (!startsWithText((*this)[i], key)) continue;
    std::size_t end = i + 1;
    while (end < size() && isContinuation((*this)[end])) ++end;
    // Only the first match is removed; a repeated header needs another call.
    erase(begin() + static_cast<long>(i), begin() + static_cast<long>(end));
    return;
  }
}

}  // namespace smtp

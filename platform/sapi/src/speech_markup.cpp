#include "speech_markup.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>

namespace sapi {
namespace {

struct Tag {
  QString name;  // upper case
  bool closing = false;
  bool empty = false;                     // "/>"
  std::map<QString, QString> attributes;  // names in upper case
  int end = 0;                            // index just past ">"
};

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '-' || c == ':';
}
bool isNameStart(QChar c) {
  return c.isLetter() || c == '_' || c == ':';
}

// Parses the tag starting at text[start] == '<'; nothing when it is not a well-formed tag.
std::optional<Tag> parseTag(const QString& text, int start) {
  Tag tag;
  int i = start + 1;
  const int n = int(text.size());
  auto skipBlanks = [&] {
    while (i < n && text[i].isSpace()) ++i;
  };
  if (i < n && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  int nameStart = i;
  if (i >= n || !isNameStart(text[i])) return std::nullopt;
  while (i < n && isNameChar(text[i])) ++i;
  tag.name = text.mid(nameStart, i - nameStart).toUpper();
  while (true) {
    skipBlanks();
    if (i >= n) return std::nullopt;
    if (text[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    if (text[i] == '/' && i + 1 < n && text[i + 1] == '>') {
      tag.empty = true;
      tag.end = i + 2;
      return tag;
    }
    int attrStart = i;
    if (!isNameStart(text[i])) return std::nullopt;
    while (i < n && isNameChar(text[i])) ++i;
    QString attr = text.mid(attrStart, i - attrStart).toUpper();
    skipBlanks();
    QString& value = tag.attributes[attr];  // an attribute without a value has an empty one
    if (i >= n || text[i] != '=') continue;
    ++i;
    skipBlanks();
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      QChar quote = text[i++];
      int valueStart = i;
      while (i < n && text[i] != quote) ++i;
      if (i >= n) return std::nullopt;
      value = text.mid(valueStart, i - valueStart);
      ++i;
      continue;
    }
    // Unquoted: up to a blank or the tag's end. A "<" is no part of a tag: "x=<VOICE ...>" is
    // text before a tag, not a value.
    int valueStart = i;
    while (i < n && !text[i].isSpace() && text[i] != '>' && text[i] != '<' &&
           !(text[i] == '/' && i + 1 < n && text[i + 1] == '>'))
      ++i;
    if (i == valueStart) return std::nullopt;
    value = text.mid(valueStart, i - valueStart);
  }
}

// Where what starts at text[start] == '<' ends when it is markup that says nothing: a comment
// (up to "-->", or the text's end when it is never closed), a processing instruction or the
// declaration (up to "?>"), another "<!" declaration, or a tag that cannot be read (up to the next
// ">"). Nothing when it is no markup at all ("a < b", or a "<" with another "<" before its ">"),
// or a tag to read.
std::optional<int> silentMarkupEnd(const QString& text, int start) {
  auto endOf = [&](const char* closing) -> std::optional<int> {
    const int at = text.indexOf(QLatin1String(closing), start + 1);
    return at < 0 ? std::nullopt : std::optional<int>(at + int(qstrlen(closing)));
  };
  if (text.mid(start, 4) == "<!--") return endOf("-->").value_or(int(text.size()));
  if (text.mid(start, 2) == "<?") {
    if (auto end = endOf("?>")) return end;
    return endOf(">");
  }
  const int next = start + 1;
  if (next >= text.size()) return std::nullopt;
  const QChar c = text[next];
  if (c == '!') return endOf(">");
  if (c != '/' && !isNameStart(c)) return std::nullopt;
  const std::optional<int> end = endOf(">");
  const int nextOpening = int(text.indexOf('<', next));
  if (end && nextOpening >= 0 && nextOpening < *end) return std::nullopt;
  return end;
}

std::optional<long> number(const Tag& tag, const char* attr) {
  auto it = tag.attributes.find(attr);
  if (it == tag.attributes.end()) return std::nullopt;
  bool ok = false;
  long v = it->second.trimmed().toLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The attributes a voice must have, as "Name=Anna;Gender=Female".
std::optional<QString> requiredAttributes(const Tag& tag) {
  auto it = tag.attributes.find("REQUIRED");
  if (it == tag.attributes.end()) return std::nullopt;
  QStringList conditions;
  for (const QString& part : it->second.split(';', Qt::SkipEmptyParts)) {
    const int eq = part.indexOf('=');
    conditions << (eq < 0 ? part.trimmed() : part.left(eq).trimmed() + "=" + part.mid(eq + 1).trimmed());
  }
  return conditions.join(';');
}

// The character reference at text[start] == '&' and its length; nothing when there is none.
std::optional<std::pair<char32_t, int>> characterReference(const QString& text, int start) {
  const int semicolon = text.indexOf(';', start + 1);
  if (semicolon < 0 || semicolon - start > 10) return std::nullopt;
  const QString name = text.mid(start + 1, semicolon - start - 1);
  const int length = semicolon + 1 - start;
  static const std::map<QString, char32_t> named = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  if (auto it = named.find(name); it != named.end()) return std::pair{it->second, length};
  if (!name.startsWith('#')) return std::nullopt;
  const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
  bool ok = false;
  const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
  if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return std::pair{char32_t(value), length};
}

class Builder {
 public:
  explicit Builder(const MarkupState& initial) : state_(initial) {}

  // A character that stands at [source, end) of the caller's text.
  void addChar(QChar c, int source, int end) {
    openSegment();
    open_->text.append(c);
    std::vector<int>& positions = open_->sourcePositions;
    std::vector<int>& ends = open_->sourceEnds;
    // Plain text needs no ends: they are kept from the first reference on.
    if (ends.empty() && end != source + 1)
      for (int before : positions) ends.push_back(before + 1);
    positions.push_back(source);
    if (!ends.empty()) ends.push_back(end);
  }
  // A silence stays inside the text around it, so the engine speaks across it in one breath.
  void addSilence(long ms) {
    openSegment();
    open_->breaks.push_back({int(open_->text.size()), std::max(0L, ms)});
  }

  void addMark(const QString& name, int source) {
    openSegment();
    open_->marks.push_back({int(open_->text.size()), name, source});
  }

  void apply(const Tag& tag, int source) {
    const QString& name = tag.name;
    if (name == "BOOKMARK") {
      if (!tag.closing) addMark(tag.attributes.count("MARK") ? tag.attributes.at("MARK") : QString(), source);
    } else if (name == "SILENCE") {
      if (!tag.closing) addSilence(number(tag, "MSEC").value_or(0));
    } else if (name == "SPELL") {
      spellDepth_ = std::max(0, spellDepth_ + (tag.closing ? -1 : tag.empty ? 0 : 1));
    } else if (name == "EMPH") {
      emphDepth_ = std::max(0, emphDepth_ + (tag.closing ? -1 : tag.empty ? 0 : 1));
    } else if (name == "RATE") {
      change(tag, [&](MarkupState& s) {
        if (auto v = number(tag, "ABSSPEED")) s.rate = std::clamp(*v, -10L, 10L);
      });
    } else if (name == "VOLUME") {
      change(tag, [&](MarkupState& s) {
        if (auto v = number(tag, "LEVEL")) s.volume = std::clamp(*v, 0L, 100L);
      });
    } else if (name == "PITCH") {
      change(tag, [&](MarkupState& s) {
        if (auto v = number(tag, "ABSMIDDLE")) s.pitch = std::clamp(*v, -10L, 10L);
      });
    } else if (name == "VOICE") {
      change(tag, [&](MarkupState& s) {
        if (auto v = requiredAttributes(tag)) s.voiceRequired = *v;
      });
    }
  }

  ParsedText finish() {
    flush();
    result_.endState = state_;
    return std::move(result_);
  }

 private:
  void openSegment() {
    if (open_ && open_->state == state_ && open_->spell == spell() && open_->emphasis == emphasis()) return;
    flush();
    open_ = Segment{};
    open_->state = state_;
    open_->spell = spell();
    open_->emphasis = emphasis();
  }
  bool spell() const { return spellDepth_ > 0; }
  bool emphasis() const { return emphDepth_ > 0; }

  // An empty tag changes the state for good; a container keeps the old state to put back at its
  // closing tag. Closing tags pop only what their own kind pushed.
  template <typename F>
  void change(const Tag& tag, F&& f) {
    auto& stack = stacks_[tag.name];
    if (tag.closing) {
      if (stack.empty()) return;
      state_ = restore(tag.name, stack.back());
      stack.pop_back();
      return;
    }
    if (!tag.empty) stack.push_back(state_);
    f(state_);
  }
  MarkupState restore(const QString& name, const MarkupState& saved) const {
    MarkupState s = state_;
    if (name == "RATE") s.rate = saved.rate;
    if (name == "VOLUME") s.volume = saved.volume;
    if (name == "PITCH") s.pitch = saved.pitch;
    if (name == "VOICE") s.voiceRequired = saved.voiceRequired;
    return s;
  }
  void flush() {
    if (open_) result_.segments.push_back(std::move(*open_));
    open_.reset();
  }

  MarkupState state_;
  std::map<QString, std::vector<MarkupState>> stacks_;
  int spellDepth_ = 0, emphDepth_ = 0;
  std::optional<Segment> open_;
  ParsedText result_;
};

}  // namespace

ParsedText parseSpeechMarkup(const QString& text, bool isXml, const MarkupState& initial) {
  Builder b(initial);
  const int n = int(text.size());
  for (int i = 0; i < n;) {
    if (isXml && text[i] == '<') {
      if (auto tag = parseTag(text, i)) {
        b.apply(*tag, i);
        i = tag->end;
        continue;
      }
      if (auto end = silentMarkupEnd(text, i)) {
        i = *end;
        continue;
      }
    }
    if (isXml && text[i] == '&') {
      if (auto reference = characterReference(text, i)) {
        for (QChar c : QString::fromUcs4(&reference->first, 1)) b.addChar(c, i, i + reference->second);
        i += reference->second;
        continue;
      }
    }
    b.addChar(text[i], i, i + 1);
    ++i;
  }
  return b.finish();
}

std::vector<int> sentenceStarts(const QString& text) {
  std::vector<int> starts;
  bool open = true;  // the next non-blank character starts a sentence
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isSpace()) continue;
    if (open) starts.push_back(i);
    open = (c == '.' || c == '!' || c == '?') && i + 1 < text.size() && text[i + 1].isSpace();
  }
  return starts;
}

}  // namespace sapi

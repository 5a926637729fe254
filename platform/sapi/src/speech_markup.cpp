#include "speech_markup.h"

#include "sapi/markup_spans.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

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

// Finds a mark in the text from positions that only move forward. The last answer is kept, so a
// text full of markup that is never closed is scanned once per mark rather than once per "<".
class ForwardFinder {
 public:
  ForwardFinder(const QString& text, QLatin1String mark) : text_(text), mark_(mark) {}
  // The first place at or after `from` where the mark stands; -1 when there is none.
  int from(int from) {
    if (from < searchedFrom_ || (found_ >= 0 && found_ < from)) {
      searchedFrom_ = from;
      found_ = int(text_.indexOf(mark_, from));
    }
    return found_;
  }

 private:
  const QString& text_;
  QLatin1String mark_;
  int searchedFrom_ = std::numeric_limits<int>::max();
  int found_ = -1;
};

// Reads the markup of one text from its start to its end.
class MarkupReader {
 public:
  explicit MarkupReader(const QString& text) : text_(text) {}

  // Parses the tag starting at text[start] == '<'; nothing when it is not a well-formed tag.
  std::optional<Tag> parseTag(int start);
  // Where what starts at text[start] == '<' ends when it is markup that says nothing: a comment
  // (up to "-->", or the text's end when it is never closed), a processing instruction or the
  // declaration (up to "?>"), another "<!" declaration, or a tag that cannot be read (up to the
  // next ">"). Nothing when it is no markup at all ("a < b", or a "<" with another "<" before its
  // ">"), or a tag to read.
  std::optional<int> silentMarkupEnd(int start);

 private:
  // Just past the first `finder` mark after `start`; nothing when there is none.
  static std::optional<int> endOf(ForwardFinder& finder, int start, int markLength) {
    const int at = finder.from(start + 1);
    return at < 0 ? std::nullopt : std::optional<int>(at + markLength);
  }

  const QString& text_;
  ForwardFinder tagEnd_{text_, QLatin1String(">")}, tagStart_{text_, QLatin1String("<")};
  ForwardFinder commentEnd_{text_, QLatin1String("-->")}, instructionEnd_{text_, QLatin1String("?>")};
  ForwardFinder doubleQuote_{text_, QLatin1String("\"")}, singleQuote_{text_, QLatin1String("'")};
};

std::optional<Tag> MarkupReader::parseTag(int start) {
  const QString& text = text_;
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
      const int closing = (text[i] == '"' ? doubleQuote_ : singleQuote_).from(i + 1);
      if (closing < 0) return std::nullopt;
      value = text.mid(i + 1, closing - i - 1);
      i = closing + 1;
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

std::optional<int> MarkupReader::silentMarkupEnd(int start) {
  const QString& text = text_;
  if (QStringView(text).mid(start, 4) == QLatin1String("<!--"))
    return endOf(commentEnd_, start, 3).value_or(int(text.size()));
  if (QStringView(text).mid(start, 2) == QLatin1String("<?")) {
    if (auto end = endOf(instructionEnd_, start, 2)) return end;
    return endOf(tagEnd_, start, 1);
  }
  const int next = start + 1;
  if (next >= text.size()) return std::nullopt;
  const QChar c = text[next];
  if (c == '!') return endOf(tagEnd_, start, 1);
  if (c != '/' && !isNameStart(c)) return std::nullopt;
  const std::optional<int> end = endOf(tagEnd_, start, 1);
  const int nextOpening = tagStart_.from(next);
  if (end && nextOpening >= 0 && nextOpening < *end) return std::nullopt;
  return end;
}

// What starts at text[start] == '<' when it is markup: the tag to apply (none for markup that says
// nothing) and where it ends.
struct MarkupAt {
  std::optional<Tag> tag;
  int end = 0;
};
std::optional<MarkupAt> markupAt(MarkupReader& reader, int start) {
  if (auto tag = reader.parseTag(start)) return MarkupAt{tag, tag->end};
  if (auto end = reader.silentMarkupEnd(start)) return MarkupAt{std::nullopt, *end};
  return std::nullopt;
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
  // The longest reference is 10 long: the search for its ";" stops there.
  const int semicolon = int(QStringView(text).mid(start + 1, 10).indexOf(';')) + start + 1;
  if (semicolon == start) return std::nullopt;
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

// What a tag between words does to them: block and break tags part them, others join what the text
// joins.
enum class Separation { None, Word, Sentence };

Separation separationOf(const QString& tagName) {
  static const std::set<QString> sentenceTags = {"P",  "S",  "LI", "DIV", "H1", "H2",
                                                 "H3", "H4", "H5", "H6",  "TR"};
  if (tagName == "BR" || tagName == "TD") return Separation::Word;
  return sentenceTags.contains(tagName) ? Separation::Sentence : Separation::None;
}

class Builder {
 public:
  explicit Builder(const MarkupState& initial) : state_(initial) {}

  // A character that stands at [source, end) of the caller's text.
  void addChar(QChar c, int source, int end) {
    openSegment();
    append(c, source, end);
    said_ = true;
    separatorLength_ = 0;
  }

  // A block or break tag between words parts them as a blank or a sentence's end would. A sentence
  // ends with a paragraph separator, which the engine pauses at and never reads out.
  void separate(Separation kind, int source) {
    if (!said_) return;  // nothing before it to part from
    const QString& text = open_->text;
    const bool sentenceEnded = text.size() >= 2 && text[text.size() - 2] == QChar::ParagraphSeparator;
    if (sentenceEnded || (kind == Separation::Word && text.back().isSpace())) return;
    if (kind == Separation::Sentence) {
      append(QChar::ParagraphSeparator, source, source + 1);
      ++separatorLength_;
    }
    append(' ', source, source + 1);
    ++separatorLength_;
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
    if (const Separation kind = separationOf(name); kind != Separation::None) {
      separate(kind, source);
    } else if (name == "BOOKMARK") {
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
    dropTrailingSeparator();
    flush();
    result_.endState = state_;
    return std::move(result_);
  }

 private:
  void append(QChar c, int source, int end) {
    open_->text.append(c);
    std::vector<int>& positions = open_->sourcePositions;
    std::vector<int>& ends = open_->sourceEnds;
    // Plain text needs no ends: they are kept from the first reference on.
    if (ends.empty() && end != source + 1)
      for (int before : positions) ends.push_back(before + 1);
    positions.push_back(source);
    if (!ends.empty()) ends.push_back(end);
  }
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
  // Nothing follows the last block tag's separator: the text ends there anyway.
  void dropTrailingSeparator() {
    if (!open_ || separatorLength_ == 0) return;
    Segment& s = *open_;
    const int kept = int(s.text.size()) - separatorLength_;
    const bool heldThere =
        std::any_of(s.breaks.begin(), s.breaks.end(), [&](const Break& b) { return b.at > kept; }) ||
        std::any_of(s.marks.begin(), s.marks.end(), [&](const Mark& m) { return m.at > kept; });
    if (heldThere) return;
    s.text.truncate(kept);
    s.sourcePositions.resize(size_t(kept));
    if (!s.sourceEnds.empty()) s.sourceEnds.resize(size_t(kept));
  }
  void flush() {
    if (open_) result_.segments.push_back(std::move(*open_));
    open_.reset();
  }

  MarkupState state_;
  std::map<QString, std::vector<MarkupState>> stacks_;
  int spellDepth_ = 0, emphDepth_ = 0;
  std::optional<Segment> open_;
  bool said_ = false;        // a character was added
  int separatorLength_ = 0;  // the characters of the last separator, while nothing followed it
  ParsedText result_;
};

}  // namespace

ParsedText parseSpeechMarkup(const QString& text, bool isXml, const MarkupState& initial) {
  Builder b(initial);
  MarkupReader reader(text);
  const int n = int(text.size());
  for (int i = 0; i < n;) {
    if (isXml && text[i] == '<') {
      if (const std::optional<MarkupAt> markup = markupAt(reader, i)) {
        if (markup->tag) b.apply(*markup->tag, i);
        i = markup->end;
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

std::vector<MarkupSpan> markupSpans(const QString& text) {
  std::vector<MarkupSpan> spans;
  MarkupReader reader(text);
  for (int i = 0; i < text.size();) {
    const std::optional<MarkupAt> markup = text[i] == '<' ? markupAt(reader, i) : std::nullopt;
    if (!markup) {
      ++i;
      continue;
    }
    spans.push_back({i, markup->end});
    i = markup->end;
  }
  return spans;
}

std::vector<int> sentenceStarts(const QString& text) {
  std::vector<int> starts;
  bool open = true;  // the next non-blank character starts a sentence
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QChar::ParagraphSeparator) open = true;
    if (c.isSpace()) continue;
    if (open) starts.push_back(i);
    open = (c == '.' || c == '!' || c == '?') && i + 1 < text.size() && text[i + 1].isSpace();
  }
  return starts;
}

}  // namespace sapi

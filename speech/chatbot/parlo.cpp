// Parlo's state and the reading of personality files.
#include "chatbot/parlo.h"

#include <core/text_codec.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Reads a file line by line the way the bot always has, except that LF ends a line as CR LF and a
// lone CR do: reading goes on only while at least two bytes remain, so a last line of one byte is
// never read.
class LineReader {
 public:
  explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {}

  QString next() {
    const qsizetype start = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    const qsizetype end = pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    return core::fromAnsi(std::string_view(bytes_.constData() + start, static_cast<size_t>(end - start)));
  }
  bool more() const { return bytes_.size() - pos_ >= 2; }

 private:
  const QByteArray& bytes_;
  qsizetype pos_ = 0;
};

// The text after the first "=", trimmed; nothing when the line holds no "=".
bool valueAfterEquals(const QString& line, QString& value) {
  const qsizetype at = line.indexOf(u'=');
  if (at < 0) return false;
  value = Parlo::TrimBlanks(line.mid(at + 1));
  return true;
}

// A list ends at its last non-empty line.
void dropTrailingEmpty(QStringList& list) {
  while (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
}

enum class Section { Preamble, Head, Phrases, Evasive, DirtyWords, DirtyReplies };

}  // namespace

QString Parlo::TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

Parlo::Parlo() {
  phraseHistory_.fill(-1);
}

void Parlo::reset(const QString& fileName) {
  iaFileName_ = fileName;
  phrases_.clear();
  evasiveReplies_.clear();
  dirtyWords_.clear();
  dirtyReplies_.clear();
  isReady_ = false;
  phraseHistory_.fill(-1);
  gender_ = QStringLiteral("Female");
  linguaCode_ = QStringLiteral("410,1040");
  yesWords_ = QStringList{QStringLiteral("SI")};
  noWords_ = QStringList{QStringLiteral("NO")};
  // A counter-question belongs to the personality that asked it.
  counterQuestionIndex_ = -1;
}

void Parlo::LoadIAFile(const QString& In_IAFileName) {
  reset(In_IAFileName);
  if (!pathManager_.ExistFile(In_IAFileName) || QFileInfo(In_IAFileName).size() == 0) return;
  QFile file(In_IAFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  readFile(file.readAll());
}

void Parlo::readFile(const QByteArray& bytes) {
  LineReader reader(bytes);
  Section section = Section::Preamble;
  bool atEnd = false;
  while (!atEnd) {
    const QString line = reader.next();
    atEnd = !reader.more();
    switch (section) {
      case Section::Preamble:
        if (line == QLatin1String("//HEAD")) section = Section::Head;
        break;
      case Section::Head: {
        QString value;
        if (line.contains(QLatin1String("GENDER"), Qt::CaseInsensitive)) {
          gender_ = line.contains(QLatin1String("FEMALE"), Qt::CaseInsensitive) ? QStringLiteral("FEMALE")
                                                                                : QStringLiteral("MALE");
        } else if (line.contains(QLatin1String("LinguaCode"), Qt::CaseInsensitive)) {
          if (valueAfterEquals(line, value)) linguaCode_ = value;
        } else if (line.contains(QLatin1String("YES"), Qt::CaseInsensitive)) {
          if (valueAfterEquals(line, value)) yesWords_ = value.toUpper().split(u',');
        } else if (line.contains(QLatin1String("NO"), Qt::CaseInsensitive)) {
          if (valueAfterEquals(line, value)) noWords_ = value.toUpper().split(u',');
        } else if (line == QLatin1String("//PHRASES")) {
          section = Section::Phrases;
        }
        break;
      }
      case Section::Phrases:
        if (line == QLatin1String("//EVASIVE")) {
          section = Section::Evasive;
        } else {
          phrases_.append(line.startsWith(u' ') ? line.toUpper() : line);
        }
        break;
      case Section::Evasive:
        if (line == QLatin1String("//DIRTY WORDS")) {
          section = Section::DirtyWords;
        } else {
          evasiveReplies_.append(line);
        }
        break;
      case Section::DirtyWords:
        if (line == QLatin1String("//REPLY TO DIRTY WORDS")) {
          section = Section::DirtyReplies;
        } else {
          dirtyWords_.append(line.toUpper());
        }
        break;
      case Section::DirtyReplies:
        dirtyReplies_.append(line);
        break;
    }
  }
  for (QStringList* list : {&phrases_, &evasiveReplies_, &dirtyWords_, &dirtyReplies_})
    dropTrailingEmpty(*list);
  // A file that ends on its reply marker counts as ready, with no replies to rude words.
  isReady_ = section == Section::DirtyReplies;
}

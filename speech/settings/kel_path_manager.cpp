/*
 * Implements KelPathManager's string work with a few index scans. findExtension, findFileName and
 * findArgs each return a position that the members cut at, and matchesMask does the wildcard
 * matching. Most public members first copy their input and cut it at the first NUL character
 * through TrimAtNull, then work on the copy. Only KillFile and the three Exist members touch the
 * file system.
 */
#include "settings/kel_path_manager.h"

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path fsPath(const QString& text) {
  return fs::path(text.toStdString());
}

QString cutAtNull(QString text) {
  int at = text.indexOf(QChar(0));
  // Everything from the first NUL on is dropped, as a C string would end there.
  if (at >= 0) text.truncate(at);
  return text;
}

// Where the extension starts in the last component, or the end of the text.
int findExtension(const QString& path) {
  int dot = -1;
  for (int i = 0; i < path.size(); ++i) {
    // A "/" or blank clears any earlier ".": "/a.b/c" and "x.y z" have no extension, while
    // "a.tar.gz" gives the index of the last ".".
    if (path[i] == '/' || path[i] == ' ') {
      dot = -1;
    } else if (path[i] == '.') {
      dot = i;
    }
  }
  return dot < 0 ? static_cast<int>(path.size()) : dot;
}

// Where the last component starts: after the last "/" that is followed by a name.
int findFileName(const QString& path) {
  int start = 0;
  for (int i = 0; i + 1 < path.size(); ++i)
    if (path[i] == '/' && path[i + 1] != '/') start = i + 1;
  return start;
}

// Index after the first blank outside double quotes, or the end of the text.
int findArgs(const QString& text) {
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && !quoted) return i + 1;
    // Quotes toggle, so in `"my app" -x` the quoted blank is passed over and 9, the index of "-",
    // is returned.
    if (text[i] == '"') quoted = !quoted;
  }
  return static_cast<int>(text.size());
}

// "*" matches any run of characters ("/" included), "?" any one character; case is ignored.
bool matchesMask(const QString& path, const QString& mask) {
  auto same = [](QChar a, QChar b) { return a.toCaseFolded() == b.toCaseFolded(); };
  qsizetype p = 0, m = 0, starAt = -1, resumeAt = 0;
  while (p < path.size()) {
    // On "*" the place is remembered; on a mismatch the star takes one more path character and
    // matching resumes. "*.txt" against "a.b.txt" first fails at "b", then resumes until the star
    // has taken "a.b".
    if (m < mask.size() && mask[m] == '*') {
      starAt = m++;
      resumeAt = p;
    } else if (m < mask.size() && (mask[m] == '?' || same(mask[m], path[p]))) {
      ++m;
      ++p;
    } else if (starAt >= 0) {
      m = starAt + 1;
      p = ++resumeAt;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool KelPathManager::KillFile(const QString& In_FilePath) {
  QString path = In_FilePath;
  TrimAtNull(path);
  // An empty path is refused without a call; unlink does not remove folders.
  return !path.isEmpty() && ::unlink(fsPath(path).c_str()) == 0;
}

QString KelPathManager::GetExtension(const QString& In_Path) {
  QString path = In_Path;
  TrimAtNull(path);
  return CStringToText(path, findExtension(path));
}

QString KelPathManager::RemoveExtension(const QString& In_Path) {
  QString path = In_Path;
  TrimAtNull(path);
  return path.left(findExtension(path));
}

QString KelPathManager::GetFileName(const QString& In_Path) {
  QString path = In_Path;
  TrimAtNull(path);
  return path.mid(findFileName(path));
}

QString KelPathManager::GetRoot(const QString& In_Path) {
  QString path = In_Path;
  TrimAtNull(path);
  return path.startsWith('/') ? QStringLiteral("/") : QString();
}

QString KelPathManager::GetPath(const QString& In_Path) {
  // The name's length is taken off the end of the untrimmed input, so "/docs/a.txt" gives
  // "/docs/".
  return In_Path.left(In_Path.size() - GetFileName(In_Path).size());
}

QString KelPathManager::GetUpperPath(const QString& In_Path) {
  if (In_Path.size() <= 1) return In_Path;
  // A trailing "/" is passed over.
  int slash = In_Path.lastIndexOf('/', In_Path.size() - 2);
  return slash < 0 ? In_Path : In_Path.left(slash);
}

void KelPathManager::PathSplit(const QString& In_Path, QString& Out_PathRoot, QString& Out_PathMedium,
                               QString& Out_DirOrFileName) {
  Out_PathRoot = GetRoot(In_Path);
  Out_DirOrFileName = GetFileName(In_Path);
  // Example: "/docs/sub/f.txt" gives root "/", name "f.txt" and middle "docs/sub/".
  Out_PathMedium =
      In_Path.mid(Out_PathRoot.size(), In_Path.size() - Out_DirOrFileName.size() - Out_PathRoot.size());
}

QString KelPathManager::BuildPathAndArguments(const QString& In_Path, const QString& In_Arguments) {
  QString path = In_Path.left(kMaxPath);
  TrimAtNull(path);
  // Quoting comes after the cut to kMaxPath, so a path with a blank fills the buffer and then
  // gains its quotes and any arguments.
  if (path.contains(' ')) path = '"' + path + '"';
  if (!In_Arguments.isEmpty()) path += ' ' + In_Arguments;
  return path;
}

void KelPathManager::GetPathAndArguments(const QString& In_PathAndArguments, QString& Out_Path,
                                         QString& Out_Arguments) {
  QString text = In_PathAndArguments;
  TrimAtNull(text);
  // The arguments are taken before RemoveArgs shortens the text, and the path then loses its
  // quotes: `"/opt/my app" -x` gives /opt/my app and -x.
  Out_Arguments = CStringToText(text, findArgs(text));
  RemoveArgs(text);
  UnquoteSpaces(text);
  Out_Path = text;
}

QString KelPathManager::GetPathFromPathWithEnvironment(const QString& In_PathWithEnvironment) {
  QString text = In_PathWithEnvironment;
  TrimAtNull(text);
  QString out;
  int i = 0;
  while (i < text.size()) {
    int open = text.indexOf('%', i);
    // With NOPE unset, "a%NOPE%b" keeps "a%NOPE" and restarts at the second "%", which finds no
    // partner, so the text comes back whole; "%%" stays too.
    int close = open < 0 ? -1 : text.indexOf('%', open + 1);
    if (close < 0) {
      out += text.mid(i);
      break;
    }
    out += text.mid(i, open - i);
    QString name = text.mid(open + 1, close - open - 1);
    QByteArray key = name.toLocal8Bit();
    if (!name.isEmpty() && qEnvironmentVariableIsSet(key.constData())) {
      out += QString::fromLocal8Bit(qgetenv(key.constData()));
      i = close + 1;
    } else {
      // Unknown: keep the text, and let the closing "%" open the next name.
      out += '%' + name;
      i = close;
    }
  }
  // kMaxPath - 1 leaves room for the closing NUL of a fixed path buffer.
  return out.size() <= kMaxPath - 1 ? out : QString();
}

bool KelPathManager::ValidatePathMask(const QString& In_Path, const QString& in_Mask) {
  // The literal "*.*" accepts every path, even one without ".", before any matching.
  if (in_Mask == "*.*") return true;
  for (QString mask : in_Mask.split(';')) {
    while (mask.startsWith(' ')) mask.remove(0, 1);
    if (!mask.isEmpty() && matchesMask(In_Path, mask)) return true;
  }
  return false;
}

void KelPathManager::AddBackSlash(QString& In_Out_Path) {
  QString path = In_Out_Path.left(kMaxPath);
  TrimAtNull(path);
  // An empty path stays empty rather than becoming "/".
  if (!path.isEmpty() && !path.endsWith('/')) path += '/';
  In_Out_Path = path;
}

void KelPathManager::RemoveBackSlash(QString& In_Out_Path) {
  QString path = In_Out_Path;
  TrimAtNull(path);
  // Only one "/" is removed, and the root "/" is left alone.
  if (path != "/" && path.endsWith('/')) path.chop(1);
  In_Out_Path = path;
}

bool KelPathManager::ExistPath(const QString& Path) {
  QString path = Path;
  TrimAtNull(path);
  std::error_code ec;
  // The error_code overload turns a failing check into false instead of an exception.
  return !path.isEmpty() && fs::exists(fsPath(path), ec);
}

bool KelPathManager::ExistDirectory(const QString& Path) {
  QString path = Path;
  TrimAtNull(path);
  std::error_code ec;
  return !path.isEmpty() && fs::is_directory(fsPath(path), ec);
}

bool KelPathManager::ExistFile(const QString& Path) {
  // Both tests are made, as the caller may rely on a folder never counting as a file.
  bool exists = ExistPath(Path);
  bool directory = ExistDirectory(Path);
  return exists && !directory;
}

int16_t KelPathManager::SplitPathArguments(const QString& In_Arguments, QStringList& Out_Argument) {
  int first = 0;
  int last = static_cast<int>(In_Arguments.size()) - 1;
  while (first <= last && In_Arguments[first] == ' ') ++first;
  while (last >= first && In_Arguments[last] == ' ') --last;
  // A blank line returns 0 before Out_Argument is touched; otherwise its old content is replaced.
  if (first > last) return 0;

  Out_Argument = QStringList{QString()};
  bool quoted = false;
  for (int i = first; i <= last; ++i) {
    QChar c = In_Arguments[i];
    if (c == '"') {
      // Quotes only switch quoting and are dropped, and a run of blanks or an empty quoted pair
      // adds no empty argument: ` a "b c"  d ` gives a, b c and d.
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!Out_Argument.back().isEmpty()) Out_Argument.append(QString());
    } else {
      Out_Argument.back() += c;
    }
  }
  return static_cast<int16_t>(Out_Argument.size());
}

QString KelPathManager::CStringToText(const QString& text, int from) {
  return cutAtNull(text.mid(from));
}

void KelPathManager::UnquoteSpaces(QString& text) {
  if (text.startsWith('"') && text.endsWith('"'))
    text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
  TrimAtNull(text);
}

void KelPathManager::RemoveArgs(QString& text) {
  int args = findArgs(text);
  // findArgs returns the text's length both when there is no unquoted blank and when the first one
  // is the last character; the second branch covers the latter, so "run " becomes "run".
  if (args < text.size()) {
    // Drops the blank findArgs found and everything after it.
    text.truncate(args - 1);
  } else if (text.endsWith(' ')) {
    text.chop(1);  // a lone trailing blank
  }
  TrimAtNull(text);
}

void KelPathManager::TrimAtNull(QString& text) {
  text = cutAtNull(text);
}

#include "documents/html_to_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QSet>
#include <climits>

namespace DocumentImport {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

QString nameOf(const xmlNode* node) {
  return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower();
}

// Elements whose content is never shown.
bool isHidden(const QString& name) {
  static const QSet<QString> hidden{"head", "title", "script", "style", "template", "noscript"};
  return hidden.contains(name);
}

// Breaks around an element: 2 sets it off by an empty line, 1 puts it on lines of its own.
int breaksAround(const QString& name) {
  static const QSet<QString> paragraphs{"p", "h1", "h2", "h3", "h4", "h5", "h6"};
  static const QSet<QString> blocks{
      "address", "article", "aside",  "blockquote", "caption", "center",   "dd",         "details",
      "dialog",  "dir",     "div",    "dl",         "dt",      "fieldset", "figcaption", "figure",
      "footer",  "form",    "header", "hgroup",     "hr",      "legend",   "li",         "listing",
      "main",    "menu",    "nav",    "ol",         "pre",     "section",  "summary",    "table",
      "tbody",   "tfoot",   "thead",  "tr",         "ul",      "xmp",      "body",       "html"};
  if (paragraphs.contains(name)) return 2;
  return blocks.contains(name) ? 1 : 0;
}

bool isPreformatted(const QString& name) {
  return name == QLatin1String("pre") || name == QLatin1String("xmp") || name == QLatin1String("listing");
}

bool isCell(const QString& name) {
  return name == QLatin1String("td") || name == QLatin1String("th");
}

// Collects the visible text; separators wait until the next visible character, so nothing
// trails at the end and no separator doubles another.
class TextWalker {
 public:
  QString take() { return std::move(out_); }

  // Walks the siblings from `first` and everything below them in document order. The walk climbs
  // back through the parent links instead of recursing, so a page nested thousands deep costs no
  // stack.
  void walk(const xmlNode* first) {
    if (!first) return;
    const xmlNode* const top = first->parent;
    const xmlNode* node = first;
    while (node) {
      if (enter(node)) {
        if (node->children) {
          node = node->children;
          continue;
        }
        leave(node);
      }
      while (!node->next) {
        node = node->parent;
        if (node == top) return;
        leave(node);
      }
      node = node->next;
    }
  }

 private:
  // True when the node is an element whose content is walked; leave() follows after it.
  bool enter(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      addText(QString::fromUtf8(reinterpret_cast<const char*>(node->content)));
      return false;
    }
    if (node->type != XML_ELEMENT_NODE) return false;
    const QString name = nameOf(node);
    if (isHidden(name)) return false;
    if (name == QLatin1String("br")) {
      ++pendingBreaks_;
      pendingBlank_ = pendingTab_ = false;
      return false;
    }
    requestBreaks(breaksAround(name));
    if (isPreformatted(name)) ++preformatted_;
    return true;
  }

  void leave(const xmlNode* node) {
    const QString name = nameOf(node);
    if (isPreformatted(name)) --preformatted_;
    requestBreaks(breaksAround(name));
    if (isCell(name)) pendingTab_ = true;
  }

  void requestBreaks(int breaks) {
    if (breaks == 0) return;
    pendingBreaks_ = std::max(pendingBreaks_, breaks);
    pendingBlank_ = pendingTab_ = false;
  }

  void addText(QString text) {
    if (preformatted_ > 0) {
      text.replace(kCrLf, QStringLiteral("\n"));
      text.replace(QChar(u'\r'), QChar(u'\n'));
      for (QChar c : text) {
        if (c == u'\n') {
          ++pendingBreaks_;
        } else {
          put(c);
        }
      }
      return;
    }
    for (QChar c : text) {
      if (isBlank(c)) {
        pendingBlank_ = true;
      } else {
        put(c == QChar(0xA0) ? QChar(u' ') : c);
      }
    }
  }

  void put(QChar c) {
    if (!out_.isEmpty()) {
      if (pendingBreaks_ > 0) {
        for (int i = 0; i < pendingBreaks_; ++i) out_ += kCrLf;
      } else if (pendingTab_) {
        out_ += u'\t';
      } else if (pendingBlank_) {
        out_ += u' ';
      }
    }
    pendingBreaks_ = 0;
    pendingBlank_ = pendingTab_ = false;
    out_ += c;
  }

  QString out_;
  int pendingBreaks_ = 0;
  bool pendingBlank_ = false;
  bool pendingTab_ = false;
  int preformatted_ = 0;
};

}  // namespace

QString HtmlToText(const QString& html) {
  if (html.isEmpty()) return {};
  const QByteArray utf8 = html.toUtf8();
  if (utf8.size() > INT_MAX) return {};
  // No depth limit: a page nested deeper than the parser's default keeps all its text.
  htmlDocPtr doc = htmlReadMemory(
      utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE);
  if (!doc) return {};
  TextWalker walker;
  walker.walk(doc->children);
  xmlFreeDoc(doc);
  return walker.take();
}

}  // namespace DocumentImport

#include "documents/html_to_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

using DocumentImport::HtmlToText;

TEST(HtmlToText, VisibleTextWithLineBreaksWhereThePageHasThem) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"", ""},
      {"just text", "just text"},
      {"  runs   of\n\tblanks \r\n collapse  ", "runs of blanks collapse"},
      {"<b>bold</b> and <i>ital</i>ic", "bold and italic"},
      {"<p>One</p><p>Two</p>", "One\r\n\r\nTwo"},
      {"<h1>Title</h1>Body", "Title\r\n\r\nBody"},
      {"<div>x</div><div>y</div>", "x\r\ny"},
      {"<div><div><p>deep</p></div></div>after", "deep\r\n\r\nafter"},
      {"a<br>b<br><br>c", "a\r\nb\r\n\r\nc"},
      {"<ul><li>one</li><li>two</li></ul>", "one\r\ntwo"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>", "a\tb\r\nc\td"},
      {"<pre>line 1\n  line 2</pre>", "line 1\r\n  line 2"},
      {"&lt;tag&gt; &amp; caf&eacute;&nbsp;ok &#8220;q&#8221;", "<tag> & caf\u00e9 ok \u201cq\u201d"},
      {"<html><head><title>T</title><style>p{color:red}</style></head>"
       "<body><script>var a = 1;</script>Body<noscript>no</noscript></body></html>",
       "Body"},
      // Broken markup still gives its text.
      {"<p>unclosed <b>bold <p>next", "unclosed bold\r\n\r\nnext"},
      {"a < b and c > d", "a < b and c > d"},
      // The text is already decoded: a declared charset must not decode it again.
      {"<meta charset=\"iso-8859-1\"><p>caf\u00e9 \u20ac</p>", "caf\u00e9 \u20ac"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
  }
}

TEST(HtmlToText, AnyInputGivesTextWithoutCrashing) {
  // Pages come from anywhere: random markup fragments must parse to something.
  const QStringList pieces{"<",  ">",    "</",  "p",         "br",  "td",       "pre",     "&",
                           "&#", ";",    "x",   " ",         "\n",  "\r",       "&#13;",   "\"",
                           "=",  "<!--", "-->", "<![CDATA[", "]]>", "<script>", "\xc3\xa9"};
  QRandomGenerator random(42);
  for (int round = 0; round < 300; ++round) {
    QString html;
    const int length = random.bounded(60);
    for (int i = 0; i < length; ++i) html += pieces[random.bounded(pieces.size())];
    // Every line break comes out as CR LF, and none trails.
    QString text = HtmlToText(html);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n"))) << html.toStdString();
    text.remove(QStringLiteral("\r\n"));
    EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n')) << html.toStdString();
  }
}

// Depth costs nothing: text before, inside and after a deeply nested part is all kept, at depths
// past the parser's default limit and past what a recursive walk's stack would bear.
TEST(HtmlToText, DeeplyNestedPagesKeepAllTheirText) {
  for (const int depth : {300, 20000}) {
    const QString deep = QStringLiteral("<div><span>").repeated(depth / 2);
    const QString close = QStringLiteral("</span></div>").repeated(depth / 2);
    const QString html = QStringLiteral("<p>before</p>") + deep + QStringLiteral("inside <b>bold</b>") +
                         close + QStringLiteral("<p>after</p><p>end</p>");
    EXPECT_EQ(HtmlToText(html), QStringLiteral("before\r\n\r\ninside bold\r\n\r\nafter\r\n\r\nend")) << depth;
    // A page that is nothing but depth has its text too.
    EXPECT_EQ(HtmlToText(deep + QStringLiteral("only") + close), QStringLiteral("only")) << depth;
  }
}

}  // namespace

// The main window as it shows on this platform's fonts, in English and in each shipped language: a
// screenshot (kept as build/screenshots/main_window*.png), no two visible controls of the window on
// top of each other, and every caption as wide as its control allows.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <window_screenshot.h>

#include "shell/tests/startup_fixture.h"
#include "support/multi_lang.h"

namespace {

QString withoutMnemonic(QString text) {
  return text.replace(QRegularExpression("&(?!&)"), QString());
}

// The room a widget's text has, and the width the text needs in the widget's own font.
struct CaptionFit {
  int needed = 0;
  int room = 0;
};

std::optional<CaptionFit> captionFit(QWidget& widget) {
  const QFontMetrics metrics(widget.font());
  QStyle* style = widget.style();
  if (auto* box = qobject_cast<QGroupBox*>(&widget)) {
    if (box->title().isEmpty()) return std::nullopt;
    return CaptionFit{metrics.horizontalAdvance(withoutMnemonic(box->title())) + 12, box->width()};
  }
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    if (button->text().isEmpty()) return std::nullopt;
    int decoration = 8;
    if (button->isCheckable() && !qobject_cast<QPushButton*>(button))
      decoration =
          style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    return CaptionFit{metrics.horizontalAdvance(withoutMnemonic(button->text())) + decoration,
                      button->width()};
  }
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    if (label->text().isEmpty() || label->wordWrap()) return std::nullopt;
    return CaptionFit{metrics.horizontalAdvance(label->text()), label->width()};
  }
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    if (combo->currentText().isEmpty()) return std::nullopt;
    const int arrow = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return CaptionFit{metrics.horizontalAdvance(combo->currentText()) + arrow + 6, combo->width()};
  }
  return std::nullopt;
}

class MainWindowTest : public StartupTest {
 protected:
  void TearDown() override {
    StartupTest::TearDown();
    MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  }

  // The window started in the language file (none: English); its screenshot is kept under `name`.
  Form1& startIn(const QString& languageFile, const QString& name) {
    if (!languageFile.isEmpty()) {
      QFile::remove(programFolder + "/" + languageFile);
      EXPECT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/" + languageFile,
                              programFolder + "/" + languageFile));
      writeSettings({{"FileLNGForTranslate", languageFile}});
    }
    Form1& f = start();
    f.show();
    QApplication::processEvents();
    EXPECT_FALSE(testmain::keepScreenshot(f, name).isEmpty());
    return f;
  }

  // Frames hold the window's groups (the knobs are frames too): no two stand on each other; and
  // every caption is whole.
  static void expectControlsWholeAndApart(Form1& f) {
    std::vector<QWidget*> placed;
    for (int i = 0; i < f.controlCount(); ++i) {
      QWidget* widget = f.control(i).widget();
      if (widget && widget->isVisible() && widget->parentWidget() && widget->parentWidget()->window() == &f &&
          f.control(i).geometry())
        placed.push_back(widget);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
      const QRect a(placed[i]->mapTo(&f, QPoint()), placed[i]->size());
      for (size_t j = i + 1; j < placed.size() && qobject_cast<QGroupBox*>(placed[i]); ++j) {
        if (!qobject_cast<QGroupBox*>(placed[j])) continue;
        if (placed[i]->isAncestorOf(placed[j]) || placed[j]->isAncestorOf(placed[i])) continue;
        const QRect b(placed[j]->mapTo(&f, QPoint()), placed[j]->size());
        EXPECT_FALSE(a.intersects(b)) << placed[i]->objectName().toStdString() << " and "
                                      << placed[j]->objectName().toStdString() << " overlap";
      }
      if (const auto fit = captionFit(*placed[i])) {
        EXPECT_LE(fit->needed, fit->room) << placed[i]->objectName().toStdString() << " cuts its caption";
      }
    }
  }
};

TEST_F(MainWindowTest, CaptionsFitInEveryShippedLanguage) {
  const QStringList languages = QDir(QCoreApplication::applicationDirPath()).entryList({"*.lng"});
  ASSERT_FALSE(languages.isEmpty()) << "no language file beside the tests";
  for (const QString& language : languages) {
    SCOPED_TRACE(language.toStdString());
    Form1& f = startIn(language, "main_window_" + QFileInfo(language).baseName());
    EXPECT_FALSE(MultiLang::TranslateText("&Help") == "&Help") << "the language was not loaded";
    expectControlsWholeAndApart(f);
    form.reset();
  }
}

TEST_F(MainWindowTest, ScreenshotShowsEveryControlWholeAndApart) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);  // the voice box with the real voices' names
  Form1& f = startIn(QString(), "main_window");
  expectControlsWholeAndApart(f);

  // Every voice as the closed voice box shows it.
  for (int i = 0; i < f.controls().ComboVoci->listCount(); ++i) {
    f.controls().ComboVoci->setListIndex(i);
    const auto fit = captionFit(*f.controls().ComboVoci->widget());
    ASSERT_TRUE(fit);
    EXPECT_LE(fit->needed, fit->room) << f.controls().ComboVoci->list(i).toStdString();
  }

  EXPECT_GT(f.controls().ComboFonts->listCount(), 0);
  EXPECT_FALSE(f.controls().ComboFonts->text().isEmpty()) << "the editor's font is shown";
  // A separator is drawn as a line, not as a "-" title.
  for (const QMenu* menu : f.findChildren<QMenu*>())
    for (const QAction* action : menu->actions())
      EXPECT_FALSE(action->isSeparator() && !action->text().isEmpty()) << menu->title().toStdString();
}

}  // namespace

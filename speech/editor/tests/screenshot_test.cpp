/*
 * Builds a form with the Text editor, a status label and a menu item. It grabs the shown form into
 * a pixmap and saves it as a PNG at a scratch path. Reading the file back checks the size
 * round-trips and that the picture is not one flat colour.
 */
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <forms/form.h>
#include <forms/screen.h>
#include <QImage>
#include <QPixmap>

#include "editor/text_control.h"

namespace {

TEST(Screenshot, FormWithTheEditorRendersToPng) {
  forms::Form form("Form1");
  form.setCaption("Orabel");
  auto* editor = new Text;
  form.add<forms::UserControl>("Text1", -1, editor).setGeometry({0, 0, 6000, 3000});
  auto& label = form.add<forms::Label>("LabelStatus");
  label.setCaption("Ready");
  label.setGeometry({120, 3100, 3000, 300});
  form.add<forms::MenuItem>("menuFile", -1, nullptr).setCaption("&File");
  form.resize(420, 260);
  form.show();
  // The text mixes CRLF with a lone CR, so both kinds of break are rendered.
  editor->setText("#VOICE Anna\r\nHello world.\r\nA second line with a lone\rcarriage return.");
  editor->setWordWrap(true);
  forms::doEvents();

  QPixmap shot = form.grab();
  ASSERT_FALSE(shot.isNull());
  const QString file = testmain::scratchPath("form_with_editor.png");
  ASSERT_TRUE(shot.save(file, "PNG"));
  QImage back(file);
  EXPECT_EQ(back.size(), shot.size());
  // Something was drawn: the picture is not a single colour.
  QColor first = back.pixelColor(0, 0);
  bool varied = false;
  // Every third pixel in each direction is sampled until a second colour turns up.
  for (int y = 0; y < back.height() && !varied; y += 3)
    for (int x = 0; x < back.width() && !varied; x += 3) varied = back.pixelColor(x, y) != first;
  EXPECT_TRUE(varied);
}

}  // namespace

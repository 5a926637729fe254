/*
 * Builds the donation window in code, drawing its pictures with QPainter instead of loading them.
 * Form_Load translates the form and only then writes the message, so the message always keeps its
 * own words; it also sets the window icon there. The donate button opens the configured page, and
 * Cancel unloads the window.
 */
#include "dialogs/form_donations.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "core/open_address.h"
#include "dialogs/about_config.h"
#include "support/multi_lang.h"

namespace {

// A heart, 32 pixels square.
QPixmap drawHeart() {
  // The background is transparent so only the heart shows. The path starts at the bottom tip (16,
  // 29), rises over the left lobe to the notch at (16, 9), and comes back down over the right
  // lobe, mirrored about x = 16.
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath heart;
  heart.moveTo(16, 29);
  heart.cubicTo(2, 19, 0, 9, 8, 5);
  heart.cubicTo(12, 3, 15, 6, 16, 9);
  heart.cubicTo(17, 6, 20, 3, 24, 5);
  heart.cubicTo(32, 9, 30, 19, 16, 29);
  painter.fillPath(heart, QColor(200, 30, 60));
  return picture;
}

// A banner with a caption, in the given pixel size.
QPixmap drawBanner(int width, int height, const QString& text, const QColor& colour) {
  // For the 110 x 23 banner the corner radius is 11.5, which makes both ends fully round. The font
  // is 23 * 11 / 20 = 12 pixels after integer division, and the half-pixel inset keeps the
  // antialiased edge inside the picture.
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), height / 2.0, height / 2.0);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(height * 11 / 20);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
  return picture;
}

}  // namespace

FormDonations::FormDonations()
    : Form("FormDonations"),
      Text1(add<forms::TextBox>("Text1", -1, true)),
      Frame1(add<forms::Frame>("Frame1")),
      CommandCancel(add<forms::CommandButton>("CommandCancel")),
      CommandPayPal(add<forms::CommandButton>("CommandPayPal")),
      Image3(add<forms::PictureBox>("Image3")),
      Image1(add<forms::PictureBox>("Image1")) {
  setCaption("Support with a Donation");
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setWidth(6000);
  setHeight(3900);

  Image3.setGeometry({240, 240, 480, 480});
  Image3.setPicture(drawHeart());
  Image1.setGeometry({2175, 240, 1650, 345});
  Image1.setPicture(drawBanner(110, 23, QStringLiteral("Orabel"), QColor(64, 0, 64)));
  Text1.setGeometry({240, 840, 5400, 1800});
  // Locked so the message can be read but not edited; the palette(button) background makes the box
  // blend into the window.
  Text1.setLocked(true);
  Text1.widget()->setStyleSheet(QStringLiteral("background: palette(button); color: rgb(64, 0, 64);"));
  QFont font = Text1.widget()->font();
  font.setPointSizeF(9.75);
  Text1.widget()->setFont(font);
  // The text is centred only when Text1's widget is a QPlainTextEdit.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Text1.widget()))
    edit->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  Frame1.setGeometry({240, 2760, 5400, 615});
  // A flat, borderless group box, so the frame only holds the two buttons together without being
  // seen.
  if (auto* frame = qobject_cast<QGroupBox*>(Frame1.widget())) {
    frame->setFlat(true);
    frame->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
  }
  CommandPayPal.setContainer(Frame1);
  CommandPayPal.setGeometry({600, 60, 2100, 495});
  // The donate button has no caption, only a drawn banner as its icon. The icon size equals the
  // banner's pixel size, so the banner is not scaled.
  if (auto* button = qobject_cast<QPushButton*>(CommandPayPal.widget())) {
    button->setIcon(drawBanner(130, 28, QStringLiteral("Donate"), QColor(0, 70, 160)));
    button->setIconSize(QSize(130, 28));
  }
  // As the default button, it opens the donation page when Enter is pressed.
  CommandPayPal.setDefault(true);
  CommandCancel.setContainer(Frame1);
  CommandCancel.setCaption("Cancel");
  CommandCancel.setCancel(true);
  CommandCancel.setGeometry({2940, 60, 1800, 495});

  CommandCancel.onClick = [this] { CommandCancel_Click(); };
  CommandPayPal.onClick = [this] { CommandPayPal_Click(); };
}

void FormDonations::Form_Load() {
  MultiLang::TranslateForm(*this);
  // The message is set after the translation and keeps its own words.
  Text1.setText(
      QStringLiteral("This software is and will always remain free.\r\n"
                     "If you are satisfied with them and want to help me to improve or motivate the "
                     "development of other quality programs, any amount of donation small or large "
                     "will be welcome and gratefully appreciated.\r\n\r\n") +
      AboutConfig::AuthorName());
  setWindowIcon(QApplication::windowIcon());
}

void FormDonations::CommandCancel_Click() {
  unload();
}

void FormDonations::CommandPayPal_Click() {
  OpenAddress::Open(AboutConfig::DonationPage());
}

/*
 * Builds the borderless About dialog at fixed pixel positions: the drawn picture fills the window
 * as a ClosingPicture, and a support label and two underlined links made by makeLink sit over it.
 * The window is then centred on the primary screen. Clicking the picture with the left button
 * closes the dialog.
 */
#include "about_form.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "about_picture.h"

#ifndef MRMTTS_MAKER_ADDRESS
#define MRMTTS_MAKER_ADDRESS "https://murmel.example.org"
#endif

namespace mrm {
namespace {

// A picture that closes its window when clicked.
class ClosingPicture : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // The base handler runs first, and only a left-button release closes the window; window() is
    // the dialog, since the picture is its child.
    if (event->button() == Qt::LeftButton) window()->close();
  }
};

}  // namespace

QString makerAddress() {
  return QStringLiteral(MRMTTS_MAKER_ADDRESS);
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("AboutForm");
  setWindowTitle("About Tavrin Murmel");
  setFixedSize(kClientWidth, kClientHeight);
  // The window background takes the palette's button colour, and it is only painted because
  // auto-fill is switched on below.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  QFont font("MS Sans Serif");
  font.setPixelSize(13);
  setFont(font);

  image_ = new ClosingPicture(this);
  image_->setObjectName("Image1");
  // The picture is 496 by 340 while the window is 494 by 339, so its right two columns and bottom
  // row fall outside and are clipped.
  image_->setGeometry(0, 0, 496, 340);
  image_->setPixmap(aboutPicture());

  label_ = new QLabel("For Support click below", this);
  label_->setObjectName("Label1");
  label_->move(180, 204);
  label_->adjustSize();  // as wide as its text in its font
  label_->setAttribute(Qt::WA_TranslucentBackground);

  siteLink_ = makeLink(160, 180, makerAddress());
  newsGroupsLink_ = makeLink(120, 228, makerAddress() + "/NewsGroups");

  // Half the client size is subtracted from the screen centre with integer division, 247 and 169
  // pixels; with no primary screen the dialog stays where Qt puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

// Caption and target are the same address, and the visited colour equals the normal one, so a link
// looks the same after it has been clicked.
TMrmURL* TAboutForm::makeLink(int left, int top, const QString& address) {
  auto* link = new TMrmURL(this);
  link->setAttribute(Qt::WA_TranslucentBackground);
  QFont font = link->font();
  font.setUnderline(true);
  link->setFont(font);
  link->setFontColor(clBlue);
  link->setVisitedColor(clBlue);
  link->setCaption(address);
  link->setURL(address);
  link->move(left, top);
  return link;
}

}  // namespace mrm

/*
 * Builds the About window in code: it places the controls, draws the program's mark with QPainter,
 * and styles the heading and link labels. Form_Load translates the window's texts and then writes
 * the credit line. A mouse press on either link label reaches its MouseDown handler through an
 * event filter that turns Qt's button into the numbers 1, 2 or 4, and only a left press opens an
 * address.
 */
#include "dialogs/form_about.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "core/open_address.h"
#include "dialogs/about_config.h"
#include "support/multi_lang.h"

namespace {

// The number MouseDownFilter reports for Qt::LeftButton; the link handlers act on this value
// alone.
constexpr int kLeftButton = 1;

// Reports a mouse press on a widget as a MouseDown with the button number.
class MouseDownFilter : public QObject {
 public:
  // The filter's QObject parent is the watched widget, so Qt deletes the filter with the widget;
  // that is why the raw new in the constructor needs no delete.
  MouseDownFilter(QWidget* widget, std::function<void(int)> handler)
      : QObject(widget), handler_(std::move(handler)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Any press is consumed here by returning true, so the label itself never sees it; every
    // button other than left and right, middle included, is reported as 4.
    if (event->type() == QEvent::MouseButtonPress) {
      const auto button = static_cast<QMouseEvent*>(event)->button();
      handler_(button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4);
      return true;
    }
    // Every other event goes on to the default handling unchanged.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> handler_;
};

// The look shared by both heading labels: bold, 9.75 pt, dark purple and centred. The static_cast
// requires that a forms::Label's widget is a QLabel.
void styleHeading(forms::Label& label) {
  QFont font = label.widget()->font();
  font.setPointSizeF(9.75);
  font.setBold(true);
  label.widget()->setFont(font);
  label.widget()->setStyleSheet(QStringLiteral("color: rgb(64, 0, 64);"));
  static_cast<QLabel*>(label.widget())->setAlignment(Qt::AlignCenter);
}

// The link look: underlined blue text with a hand cursor. The click itself is wired up in the
// constructor.
void styleLink(forms::Label& label) {
  QFont font = label.widget()->font();
  font.setPointSizeF(8.25);
  font.setUnderline(true);
  label.widget()->setFont(font);
  label.widget()->setStyleSheet(QStringLiteral("color: blue;"));
  label.widget()->setCursor(Qt::PointingHandCursor);
}

// The program's mark: a speech bubble with a sound wave, 84 pixels square.
QPixmap drawMark() {
  // The bubble spans x 8 to 76 and y 10 to 58, with a tail down to (18, 74). Seven bars stand 7
  // pixels apart, from x = 22 to x = 64, each centred on y = 34; the tallest, 28 high, runs from y
  // 20 to 48.
  QPixmap picture(84, 84);
  picture.fill(QColor(236, 228, 244));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(8, 10, 68, 48), 14, 14);
  bubble.moveTo(24, 56);
  bubble.lineTo(18, 74);
  bubble.lineTo(40, 56);
  painter.fillPath(bubble.simplified(), QColor(64, 0, 64));
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  const int heights[] = {8, 18, 28, 18, 26, 12, 6};
  for (int i = 0; i < 7; ++i) {
    const int x = 22 + i * 7;
    painter.drawLine(x, 34 - heights[i] / 2, x, 34 + heights[i] / 2);
  }
  return picture;
}

}  // namespace

// The add calls run in the order the members are declared in the header, and this list follows
// that order.
FormAbout::FormAbout()
    : Form("FormAbout"),
      Command1(add<forms::CommandButton>("Command1")),
      Image1(add<forms::PictureBox>("Image1")),
      Label3(add<forms::Label>("Label3")),
      LabelWeb3(add<forms::Label>("LabelWeb3")),
      Label2(add<forms::Label>("Label2")),
      Label6(add<forms::Label>("Label6")),
      LabelEMail(add<forms::Label>("LabelEMail")),
      Label1(add<forms::Label>("Label1")) {
  setCaption("Orabel About");
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setShowInTaskbar(false);
  setWidth(5400);
  setHeight(3300);

  // The box frame is applied only when the picture's widget is a QFrame; otherwise the picture
  // stays unframed.
  Image1.setGeometry({240, 240, 1260, 1260});
  Image1.setPicture(drawMark());
  if (auto* frame = qobject_cast<QFrame*>(Image1.widget())) frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  // The name and version are fixed here rather than taken from the configuration.
  Label1.setCaption("Orabel v1.52");
  Label1.setGeometry({1680, 300, 3360, 300});
  styleHeading(Label1);
  // Label3 gets no caption here; Form_Load sets it once the window's texts are translated.
  Label3.setGeometry({1680, 720, 3360, 300});
  styleHeading(Label3);
  Label2.setCaption("home page:");
  Label2.setGeometry({240, 1740, 1080, 255});
  LabelWeb3.setCaption(AboutConfig::AuthorWeb());
  LabelWeb3.setGeometry({1380, 1740, 3660, 255});
  styleLink(LabelWeb3);
  Label6.setCaption("e-mail:");
  Label6.setGeometry({240, 2040, 1080, 255});
  LabelEMail.setCaption(AboutConfig::AuthorEmail());
  LabelEMail.setGeometry({1380, 2040, 3660, 255});
  styleLink(LabelEMail);
  Command1.setCaption("OK");
  // As the default button, Command1 also answers Enter, which closes the window through
  // Command1_Click.
  Command1.setDefault(true);
  Command1.setGeometry({3840, 2400, 1200, 375});

  Command1.onClick = [this] { Command1_Click(); };
  // The filters are not stored anywhere, because each one is owned by the label it watches.
  new MouseDownFilter(LabelEMail.widget(), [this](int button) { LabelEMail_MouseDown(button); });
  new MouseDownFilter(LabelWeb3.widget(), [this](int button) { LabelWeb3_MouseDown(button); });
}

void FormAbout::Form_Load() {
  MultiLang::TranslateForm(*this);
  // The author's name is no text of the program's: only the word before it is translated, after
  // the window's own texts.
  Label3.setCaption(MultiLang::TranslateText(QStringLiteral("by")) + u' ' + AboutConfig::AuthorName());
}

void FormAbout::Command1_Click() {
  unload();
}

void FormAbout::LabelEMail_MouseDown(int Button) {
  // The mailto: scheme turns the configured e-mail address into a mail link for OpenAddress.
  if (Button == kLeftButton) OpenAddress::Open(QStringLiteral("mailto:") + AboutConfig::AuthorEmail());
}

void FormAbout::LabelWeb3_MouseDown(int Button) {
  // Right and middle presses do nothing on either link.
  if (Button == kLeftButton) OpenAddress::Open(AboutConfig::AuthorWeb());
}

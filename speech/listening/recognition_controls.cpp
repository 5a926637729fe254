// Listening's controls on the main window: the dictation switch, and the recording panel with its
// three picture buttons, its timer, its hidden pictures and the recorder control.
#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <functional>

#include <forms/placement.h>
#include <forms/widget_events.h>

#include "listening/listening.h"
#include "support/window_layout.h"

namespace {

constexpr int kSymbolSize = 20;
constexpr int kInsertPicture = 5;  // not one of ImageSymbol

// The pictures of ImageSymbol, by index.
QPixmap symbolPicture(int index) {
  QPixmap picture(kSymbolSize, kSymbolSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(64, 64, 64));
  switch (index) {
    case 0:  // record symbol, dark phase of the blink
      painter.setBrush(QColor(110, 0, 0));
      painter.drawEllipse(3, 3, 14, 14);
      break;
    case 1:  // record symbol, bright phase
      painter.setBrush(QColor(255, 0, 0));
      painter.drawEllipse(3, 3, 14, 14);
      break;
    case 2:  // record button at rest
      painter.setBrush(QColor(200, 40, 40));
      painter.drawEllipse(4, 4, 12, 12);
      break;
    case 3: {  // play
      painter.setBrush(QColor(0, 150, 0));
      const QPoint triangle[] = {{5, 3}, {17, 10}, {5, 17}};
      painter.drawPolygon(triangle, 3);
      break;
    }
    case 4:  // stop
      painter.setBrush(QColor(40, 40, 40));
      painter.drawRect(4, 4, 12, 12);
      break;
    default: {  // the insert button's own picture: an arrow down onto a line
      painter.setBrush(QColor(30, 80, 200));
      const QPoint arrow[] = {{7, 2}, {13, 2}, {13, 9}, {17, 9}, {10, 15}, {3, 9}, {7, 9}};
      painter.drawPolygon(arrow, 7);
      painter.drawLine(2, 18, 18, 18);
      break;
    }
  }
  return picture;
}

}  // namespace

Listening::Listening(forms::Form& window, ListeningHost& host) : window_(window), host_(host) {}

Listening::~Listening() = default;

void Listening::buildControls() {
  CheckASR = forms::addPlaced<forms::CheckBox>(
      window_, QStringLiteral("CheckASR"),
      {WindowLayout::kColumnLeft, 8070 + WindowLayout::kAddedHeight, WindowLayout::kColumnWidth, 345});
  CheckASR->setCaption(QStringLiteral("Start AS&R"));
  CheckASR->setToolTip(QStringLiteral("Start Automatic Speech Recognition"));
  CheckASR->onClick = [this] { CheckASR_Click(); };

  // The panel spans the column: the caption that names the focused button, the buttons in a row
  // at its right.
  using WindowLayout::kColumnWidth;
  const int firstButton = kColumnWidth - 90 - 3 * 480 - 2 * 75 - 45;
  FrameRecord = forms::addPlaced<forms::Frame>(window_, QStringLiteral("FrameRecord"),
                                               {WindowLayout::kColumnLeft, WindowLayout::kRecordPanelTop,
                                                kColumnWidth, WindowLayout::kRecordPanelHeight});
  FrameRecord->setCaption(QStringLiteral("Record from Microphone"));
  FrameCommandsRec = forms::addPlaced<forms::Frame>(window_, QStringLiteral("FrameCommandsRec"),
                                                    {45, 240, kColumnWidth - 90, 525}, FrameRecord);
  FrameCommandsRec->setCaption(QStringLiteral("Start Record"));
  // Its caption names the focused button; a border drawn around the buttons would read as a
  // level bar running under them.
  FrameCommandsRec->widget()->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
  CommandRec = forms::addPlaced<forms::CommandButton>(window_, QStringLiteral("CommandRec"),
                                                      {firstButton, 0, 480, 480}, FrameCommandsRec);
  CommandRec->setToolTip(QStringLiteral("Start Record From Microphone"));
  CommandPlayRec = forms::addPlaced<forms::CommandButton>(window_, QStringLiteral("CommandPlayRec"),
                                                          {firstButton + 555, 0, 480, 480}, FrameCommandsRec);
  CommandPlayRec->setToolTip(QStringLiteral("Play Recorded"));
  CommandPlayRec->setEnabled(false);
  CommandInsertRec = forms::addPlaced<forms::CommandButton>(
      window_, QStringLiteral("CommandInsertRec"), {firstButton + 1110, 0, 480, 480}, FrameCommandsRec);
  CommandInsertRec->setToolTip(QStringLiteral("Save and insert recorded"));
  CommandInsertRec->setEnabled(false);

  for (int i = 0; i < 5; ++i) {
    ImageSymbol[i] = &window_.add<forms::PictureBox>(QStringLiteral("ImageSymbol"), i);
    ImageSymbol[i]->setGeometry({0, 0, 300, 300});
    ImageSymbol[i]->setPicture(symbolPicture(i));
    ImageSymbol[i]->setVisible(false);
  }
  setButtonPicture(CommandRec, 2);
  setButtonPicture(CommandPlayRec, 3);
  if (auto* face = qobject_cast<QAbstractButton*>(CommandInsertRec->widget())) {
    face->setIcon(QIcon(symbolPicture(kInsertPicture)));
    face->setIconSize(QSize(kSymbolSize, kSymbolSize));
  }

  TimerRecord = &window_.add<forms::Timer>(QStringLiteral("TimerRecord"));
  TimerRecord->setInterval(1000);
  TimerRecord->setEnabled(false);
  TimerRecord->onTimer = [this] { TimerRecord_Timer(); };

  // The recorder offers nothing to see or click.
  AudioRecorder1 = &window_.add<AudioRecorder>(QStringLiteral("AudioRecorder1"));
  AudioRecorder1->setVisible(false);

  CommandRec->onClick = [this] { CommandRec_Click(); };
  CommandPlayRec->onClick = [this] { CommandPlayRec_Click(); };
  CommandInsertRec->onClick = [this] { CommandInsertRec_Click(); };
  new forms::WidgetEventWatcher(CommandRec->widget(), QEvent::FocusIn, [this] { CommandRec_GotFocus(); });
  new forms::WidgetEventWatcher(CommandPlayRec->widget(), QEvent::FocusIn,
                                [this] { CommandPlayRec_GotFocus(); });
  new forms::WidgetEventWatcher(CommandInsertRec->widget(), QEvent::FocusIn,
                                [this] { CommandInsertRec_GotFocus(); });
}

void Listening::setButtonPicture(forms::CommandButton* button, int symbol) {
  if (auto* face = qobject_cast<QAbstractButton*>(button->widget())) {
    face->setIcon(QIcon(ImageSymbol[symbol]->picture()));
    face->setIconSize(QSize(kSymbolSize, kSymbolSize));
  }
}

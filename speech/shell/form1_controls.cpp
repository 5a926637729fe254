// The controls and menus of the main window, with their names, captions and places (twips).
#include <QPainter>
#include <QPixmap>

#include "shell/form1.h"
#include "support/window_layout.h"

namespace {

// The status lamp: a small round light.
QPixmap lamp(const QColor& colour) {
  // The picture is 13 pixels square and filled transparent so only the disc shows; the 11-pixel
  // ellipse at (1,1) keeps a one-pixel margin so the antialiased outline is not cut at the edges.
  QPixmap picture(13, 13);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(colour);
  painter.drawEllipse(1, 1, 11, 11);
  return picture;
}

// Returns the control's address so that each build step can store the pointer in controls() in one
// expression; the container is set before the geometry.
template <class T>
T* placed(T& control, int left, int top, int width, int height, forms::Control* container = nullptr) {
  if (container) control.setContainer(*container);
  control.setGeometry({left, top, width, height});
  return &control;
}

using WindowLayout::kAddedHeight;
using WindowLayout::kColumnGrowth;
using WindowLayout::kColumnLeft;
using WindowLayout::kColumnWidth;

}  // namespace

// buildMenuBar must run before sideWindows_.wire, which dereferences menuExplorerIntegration,
// menuAboutOrabel and menuDonations; those pointers start null. The same holds for creating
// MenuQuickVoiceSelect before contextMenu_.build().
void Form1::buildControls() {
  setCaption(QStringLiteral("Orabel (By Tobrel)"));
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setKeyPreview(true);
  // The right-hand column widens by kColumnGrowth, and the window widens by the same amount.
  setWidth(14655 + kColumnGrowth);
  setHeight(WindowLayout::kWindowHeight);

  buildMenuBar();

  controls().MenuQuickVoiceSelect =
      &add<forms::MenuItem>(QStringLiteral("MenuQuickVoiceSelect"), -1, nullptr);
  controls().MenuQuickVoiceSelect->setCaption(QStringLiteral("MenuQuickVoiceSelect"));
  controls().MenuQuickVoiceSelect->setVisible(false);
  contextMenu_.build();

  // The editor object is made first and handed to add as the hosted control. Its height is 7545 +
  // kAddedHeight, so any added height goes to the editor; every control below it is shifted by the
  // same kAddedHeight.
  controls().Text1 = new Text;
  placed(add<forms::UserControl>(QStringLiteral("Text1"), -1, controls().Text1), 120, 0, 11175,
         7545 + kAddedHeight);

  // The top 7620 leaves a 75-twip gap under the editor's bottom at 7545, and the gap stays
  // constant because both add kAddedHeight.
  controls().FrameSpeech =
      placed(add<forms::Frame>(QStringLiteral("FrameSpeech")), 120, 7620 + kAddedHeight, 5415, 735);
  controls().FrameSpeech->setCaption(QStringLiteral("Commands"));
  // Placed at (60, 240) inside FrameSpeech, below the frame's caption, which sits at the top.
  controls().FrameSpeechSub =
      placed(add<forms::Frame>(QStringLiteral("FrameSpeechSub")), 60, 240, 5295, 435, controls().FrameSpeech);
  // Each button as wide as its caption needs here.
  controls().SpeakButton = placed(add<forms::CommandButton>(QStringLiteral("SpeakButton")), 0, 0, 1545, 375,
                                  controls().FrameSpeechSub);
  controls().SpeakButton->setCaption(QStringLiteral("&Speak"));
  // The buttons are spaced 105 apart: 0+1545+105 = 1650, 1650+1545+105 = 3300, and 3300+1995 =
  // 5295, exactly the width of FrameSpeechSub.
  controls().CommandPauseResume = placed(add<forms::CommandButton>(QStringLiteral("CommandPauseResume")),
                                         1650, 0, 1545, 375, controls().FrameSpeechSub);
  controls().CommandPauseResume->setCaption(QStringLiteral("Pa&use"));
  controls().CommandSpeakFromThisLine =
      placed(add<forms::CommandButton>(QStringLiteral("CommandSpeakFromThisLine")), 3300, 0, 1995, 375,
             controls().FrameSpeechSub);
  controls().CommandSpeakFromThisLine->setCaption(QStringLiteral("Speak Fro&m Cursor"));

  // Left 5640 = 120 + 5415 + 105, and 5640 + 5655 = 11295, the editor's right edge (120 + 11175),
  // so the two frames span the editor's width.
  controls().FrameCommandEx =
      placed(add<forms::Frame>(QStringLiteral("FrameCommandEx")), 5640, 7620 + kAddedHeight, 5655, 735);
  controls().FrameCommandEx->setCaption(QStringLiteral("Extended Commands"));
  controls().FrameCommandExSub = placed(add<forms::Frame>(QStringLiteral("FrameCommandExSub")), 60, 240, 5535,
                                        435, controls().FrameCommandEx);
  // The three buttons are 45 apart and end at 3915 + 1620 = 5535, the width of FrameCommandExSub.
  controls().CommandSpeakPrevLine = placed(add<forms::CommandButton>(QStringLiteral("CommandSpeakPrevLine")),
                                           0, 0, 1950, 375, controls().FrameCommandExSub);
  controls().CommandSpeakPrevLine->setCaption(QStringLiteral("Speak &Previous Line"));
  controls().CommandSpeakCurrentLine =
      placed(add<forms::CommandButton>(QStringLiteral("CommandSpeakCurrentLine")), 1995, 0, 1875, 375,
             controls().FrameCommandExSub);
  controls().CommandSpeakCurrentLine->setCaption(QStringLiteral("Speak &Current Line"));
  controls().CommandSpeakNextLine = placed(add<forms::CommandButton>(QStringLiteral("CommandSpeakNextLine")),
                                           3915, 0, 1620, 375, controls().FrameCommandExSub);
  controls().CommandSpeakNextLine->setCaption(QStringLiteral("Speak &Next Line"));

  // The right column is stacked with 105-twip gaps: FrameFont ends at 5160 + 975 = 6135,
  // FrameOptions runs from 6240 to 7575, and CheckGetClipboard starts at 7680.
  controls().FrameOptions = placed(add<forms::Frame>(QStringLiteral("FrameOptions")), kColumnLeft,
                                   6240 + kAddedHeight, kColumnWidth, 1335);
  controls().FrameOptions->setCaption(QStringLiteral("Options"));
  // Check boxes sit 360 apart (240, 600, 960) and are 315 high, so the last ends at 1275, inside
  // the frame's 1335; each widens with the column.
  controls().CheckTracking = placed(add<forms::CheckBox>(QStringLiteral("CheckTracking")), 120, 240,
                                    2895 + kColumnGrowth, 315, controls().FrameOptions);
  controls().CheckTracking->setCaption(QStringLiteral("Show Trac&king"));
  controls().CheckTracking->setToolTip(QStringLiteral("Select the actually speaking word"));
  controls().CheckSpeechLineOnPressEnter =
      placed(add<forms::CheckBox>(QStringLiteral("CheckSpeechLineOnPressEnter")), 120, 600,
             2895 + kColumnGrowth, 315, controls().FrameOptions);
  controls().CheckSpeechLineOnPressEnter->setCaption(QStringLiteral("When press Enter, rea&d the line"));
  controls().CheckIA = placed(add<forms::CheckBox>(QStringLiteral("CheckIA")), 120, 960, 2895 + kColumnGrowth,
                              315, controls().FrameOptions);
  controls().CheckIA->setCaption(QStringLiteral("Enable &AI reply when press Enter"));
  controls().FrameFont = placed(add<forms::Frame>(QStringLiteral("FrameFont")), kColumnLeft,
                                5160 + kAddedHeight, kColumnWidth, 975);
  controls().FrameFont->setCaption(QStringLiteral("Font Select"));
  controls().FrameFontSelect =
      placed(add<forms::Frame>(QStringLiteral("FrameFontSelect")), 120, 360, 2055, 375, controls().FrameFont);
  controls().FrameFontSelect->setCaption(QStringLiteral("Font Select"));
  controls().FrameFontSelect->setBorderless(true);
  controls().ComboFonts = placed(
      add<forms::ComboBox>(QStringLiteral("ComboFonts"), -1, forms::ComboBox::Style::DropDownList, true), 120,
      0, 1815, 315, controls().FrameFontSelect);
  // Left 2190 is 15 past the font-name sub-frame's end (120 + 2055); only this part grows with
  // kColumnGrowth.
  controls().FrameSubComboFontSize = placed(add<forms::Frame>(QStringLiteral("FrameSubComboFontSize")), 2190,
                                            360, 855 + kColumnGrowth, 375, controls().FrameFont);
  controls().FrameSubComboFontSize->setCaption(QStringLiteral("Font Size"));
  controls().FrameSubComboFontSize->setBorderless(true);
  controls().ComboFontSize = placed(add<forms::ComboBox>(QStringLiteral("ComboFontSize")), 0, 0, 735, 315,
                                    controls().FrameSubComboFontSize);
  // Sizes are added in ascending order; no entry is selected here.
  for (const char* size : {"8", "10", "12", "14", "16", "18", "20", "40"})
    controls().ComboFontSize->addItem(QString::fromLatin1(size));

  controls().CheckGetClipboard = placed(add<forms::CheckBox>(QStringLiteral("CheckGetClipboard")),
                                        kColumnLeft, 7680 + kAddedHeight, kColumnWidth, 375);
  controls().CheckGetClipboard->setCaption(QStringLiteral("Get Clip&board"));
  controls().CheckGetClipboard->setToolTip(
      QStringLiteral("Get and speak the text that you copy on the Clipboard"));

  // The three lamps share one place and size, so whichever is visible shows. Only the grey one
  // starts visible.
  controls().ImagePuntoSpento =
      placed(add<forms::PictureBox>(QStringLiteral("ImagePuntoSpento")), 120, 8505 + kAddedHeight, 195, 195);
  controls().ImagePuntoVerde =
      placed(add<forms::PictureBox>(QStringLiteral("ImagePuntoVerde")), 120, 8505 + kAddedHeight, 195, 195);
  controls().ImagePuntoRosso =
      placed(add<forms::PictureBox>(QStringLiteral("ImagePuntoRosso")), 120, 8505 + kAddedHeight, 195, 195);
  controls().ImagePuntoSpento->setPicture(lamp(QColor(128, 128, 128)));
  controls().ImagePuntoVerde->setPicture(lamp(QColor(0, 200, 0)));
  controls().ImagePuntoRosso->setPicture(lamp(QColor(220, 0, 0)));
  controls().ImagePuntoVerde->setVisible(false);
  controls().ImagePuntoRosso->setVisible(false);
  // One label array named "StatusBar", indexed 0 to 2. The first starts 45 past the lamp (120 +
  // 195 = 315, then 360); each later label starts 45 after the previous one ends (4095 to 4140,
  // 7875 to 7920). The last ends at 14535 + kColumnGrowth, 120 short of the window width.
  controls().StatusBar[0] =
      placed(add<forms::Label>(QStringLiteral("StatusBar"), 0), 360, 8460 + kAddedHeight, 3735, 285);
  controls().StatusBar[1] =
      placed(add<forms::Label>(QStringLiteral("StatusBar"), 1), 4140, 8460 + kAddedHeight, 3735, 285);
  controls().StatusBar[2] = placed(add<forms::Label>(QStringLiteral("StatusBar"), 2), 7920,
                                   8460 + kAddedHeight, 6615 + kColumnGrowth, 285);

  // Runs after the main controls and the menu bar exist, because the wiring dereferences menu
  // pointers that buildMenuBar sets.
  companions_.buildControls();
  sideWindows_.wire(*controls().menuExplorerIntegration, *controls().menuAboutOrabel,
                    *controls().menuDonations);

  // The interval is set before the timer is enabled, so the first tick already uses
  // kTickIntervalMs.
  controls().TimerSpeech = &add<forms::Timer>(QStringLiteral("TimerSpeech"));
  controls().TimerSpeech->setInterval(kTickIntervalMs);
  controls().TimerSpeech->setEnabled(true);
}

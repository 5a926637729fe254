// The main window's controls and menu items of the companions: the character picture and its
// check box, and the handlers of the personality menu, the Explorer integration item and the two Help items.
#include <QApplication>
#include <QPalette>

#include "shell/form1.h"

void Form1::buildCompanionControls() {
  PictureCharacter = &add<forms::PictureBox>(QStringLiteral("PictureCharacter"));
  PictureCharacter->setGeometry({12120, 0, 1815, 2055});
  PictureCharacter->widget()->setAutoFillBackground(true);
  QPalette palette = PictureCharacter->widget()->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Light));
  PictureCharacter->widget()->setPalette(palette);
  CheckShowCharacter = &add<forms::CheckBox>(QStringLiteral("CheckShowCharacter"));
  CheckShowCharacter->setGeometry({12120, 2160, 1815, 375});
  CheckShowCharacter->setCaption(QStringLiteral("S&how Character"));

  ListPersonalityFiles();

  CheckShowCharacter->onClick = [this] { CheckShowCharacter_Click(); };
  CheckIA->onClick = [this] { CheckIA_Click(); };
  CheckSpeechLineOnPressEnter->onClick = [this] { CheckSpeechLineOnPressEnter_Click(); };
  CheckGetClipboard->onClick = [this] { CheckGetClipboard_Click(); };
  menuExplorerIntegration->onClick = [this] { menuExplorerIntegration_Click(); };
  menuAboutOrabel->onClick = [this] { menuAboutOrabel_Click(); };
  menuDonations->onClick = [this] { menuDonations_Click(); };
}

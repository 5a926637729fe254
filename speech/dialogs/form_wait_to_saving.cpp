/*
 * Builds the progress window of a render and keeps it in step with the render's loop. The caller
 * calls AggiornaFormWaitToSaving at each step; it writes the caption and both lines only where
 * their text differs, and only a real change pumps pending events. Abort, and the close box turned
 * into Abort, run the main window's AbortSaveToFile hook and end a started program. Minimising
 * this window minimises the main window with it, and each showing centres the window on its owner.
 */
#include "dialogs/form_wait_to_saving.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>

#include "dialogs/owner_centred.h"
#include "support/multi_lang.h"
#include "support/outside_programs.h"

namespace {

// The one font of both progress lines, at 9.75 points.
QFont progressFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(9.75);
  return font;
}

}  // namespace

FormWaitToSaving::FormWaitToSaving()
    : Form("FormWaitToSaving"),
      Frame1(add<forms::Frame>("Frame1")),
      Label1(add<forms::Label>("Label1")),
      Label2(add<forms::Label>("Label2")),
      CheckShutdownAtEnd(add<forms::CheckBox>("CheckShutdownAtEnd")),
      CommandAbort(add<forms::CommandButton>("CommandAbort")) {
  setBorderStyle(forms::BorderStyle::FixedSingle);
  // Minimising is how the user sends a long render to the background: keep that button.
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  resize(420, 170);
  // Locks the 420 by 170 size just set, so the fixed border gives no resizing.
  setFixedSize(size());
  Frame1.setCaption("Conversion Progress");
  Frame1.setGeometry({120, 60, 6000, 1320});
  // Both progress lines go inside the frame, centred, in the same font.
  for (forms::Label* label : {&Label1, &Label2}) {
    label->setContainer(Frame1);
    auto* widget = static_cast<QLabel*>(label->widget());
    widget->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    widget->setFont(progressFont());
  }
  Label1.setGeometry({120, 300, 5760, 360});
  Label2.setGeometry({120, 780, 5760, 360});
  CheckShutdownAtEnd.setCaption("When finish shutdown PC");
  CheckShutdownAtEnd.setGeometry({120, 1500, 3600, 330});
  CommandAbort.setCaption("&Abort");
  CommandAbort.setGeometry({4620, 1470, 1500, 375});

  CommandAbort.onClick = [this] { CommandAbort_Click(); };
}

void FormWaitToSaving::Form_Load() {
  // The switch-off request starts unchecked at each load, so an earlier render's choice does not
  // carry over.
  CheckShutdownAtEnd.setValue(0);
  MultiLang::TranslateForm(*this);
}

void FormWaitToSaving::AggiornaFormWaitToSaving(const QString& In_Messaggio1, const QString& In_Messaggio2,
                                                bool In_Messaggio2IsGrayed,
                                                uint8_t In_PercentualeDiAvanzamento) {
  // For example "Writing", "part 2" and 42 give the caption "Orabel 42% - Writing " and the second
  // line "part 2 42%".
  const QString percent = QString::number(In_PercentualeDiAvanzamento) + QStringLiteral("%");
  bool changed = false;

  const QString title =
      QStringLiteral("Orabel ") + percent + QStringLiteral(" - ") + In_Messaggio1 + QStringLiteral(" ");
  if (caption() != title) {
    setCaption(title);
    changed = true;
  }
  // The second line's colour is reset only here, when the first line changes; a new grey flag with
  // the same first line keeps the old colour.
  if (Label1.caption() != In_Messaggio1) {
    Label1.setCaption(In_Messaggio1);
    // The system's colours for grey text and button text, not the label's own (already set).
    QWidget* second = Label2.widget();
    // The application palette for this widget's class, so colours set earlier on the label itself
    // do not feed back.
    const QPalette system = QApplication::palette(second);
    const QColor color = In_Messaggio2IsGrayed ? system.color(QPalette::Disabled, QPalette::WindowText)
                                               : system.color(QPalette::Active, QPalette::ButtonText);
    QPalette palette = second->palette();
    palette.setColor(QPalette::WindowText, color);
    second->setPalette(palette);
    changed = true;
  }
  const QString line2 = In_Messaggio2 + QStringLiteral(" ") + percent;
  if (Label2.caption() != line2) {
    Label2.setCaption(line2);
    changed = true;
  }

  if (changed) {
    QApplication::processEvents();
  } else {
    update();
  }
}

void FormWaitToSaving::CommandAbort_Click() {
  // With no hook set, Abort only ends the started program.
  if (AbortSaveToFile) AbortSaveToFile();
  KelStartProgram::KillStartedProgram();
}

void FormWaitToSaving::Form_QueryUnload(int& cancel, int unloadMode) {
  // A render must never go on without its window: the user's close becomes Abort.
  if (unloadMode == forms::kFormControlMenu) {
    cancel = 1;
    CommandAbort_Click();
  }
}

void FormWaitToSaving::Form_Resize() {
  const forms::WindowState state = windowState();
  // lastState_ catches only the step into minimised, so further resize events while minimised do
  // not act on the main window again.
  if (state == forms::WindowState::Minimized && lastState_ != forms::WindowState::Minimized && mainWindow) {
    mainWindow->setWindowState(forms::WindowState::Minimized);
    mainWindow->setEnabled(true);
  }
  lastState_ = state;
}

void FormWaitToSaving::showEvent(QShowEvent* event) {
  // Centring runs after the base handler, on every showing.
  Form::showEvent(event);
  OwnerCentred::centre(*this);
}

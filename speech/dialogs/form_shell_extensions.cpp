#include "dialogs/form_shell_extensions.h"

#include <core/program_folder.h>

#include <QFile>
#include <QThread>
#include <array>

#include "settings/desktop_verb_entries.h"
#include "settings/desktop_verbs.h"
#include "support/multi_lang.h"

namespace {

using Offer = DesktopVerbEntries::Offer;

struct Verb {
  const char* keyName;
  const char* menuText;
  const char* programSwitch;
  Offer offer;  // only opening the file may become the desktop's way to open it
};

// In the order of the check boxes.
constexpr std::array<Verb, 4> kVerbs = {{
    {"Orabel Open", MultiLang::Translatable("Orabel Open"), " ", Offer::AsOpener},
    {"Orabel Speak", MultiLang::Translatable("Orabel Speak Aloud"), " /Play ", Offer::Listed},
    {"Orabel Wav", MultiLang::Translatable("Orabel Convert To Wav"), " /Wav ", Offer::Listed},
    {"Orabel Mp3", MultiLang::Translatable("Orabel Convert To Mp3"), " /Mp3 ", Offer::Listed},
}};

struct DocumentType {
  const char* extension;
  const char* progId;  // the file type given to an extension that has none
};

constexpr std::array<DocumentType, 6> kDocumentTypes = {{
    {"txt", "txtfile"},
    {"doc", "docfile"},
    {"htm", "htmlfile"},
    {"html", "htmlfile"},
    {"rtf", "rtffile"},
    {"pdf", "pdffile"},
}};

}  // namespace

FormShellExtensions::FormShellExtensions()
    : Form("FormShellExtensions"),
      Frame1(add<forms::Frame>("Frame1")),
      CheckOpen(add<forms::CheckBox>("CheckOpen")),
      CheckSpeak(add<forms::CheckBox>("CheckSpeak")),
      CheckWav(add<forms::CheckBox>("CheckWav")),
      CheckMp3(add<forms::CheckBox>("CheckMp3")),
      CommandOk(add<forms::CommandButton>("CommandOk")),
      CommandCancel(add<forms::CommandButton>("CommandCancel")) {
  setCaption("Orabel Shell Extensions");
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setWidth(4575);
  setHeight(3225);
  Frame1.setCaption("Context Menu Extensions");
  Frame1.setGeometry({120, 120, 4335, 2175});
  int top = 360;
  for (forms::CheckBox* box : {&CheckOpen, &CheckSpeak, &CheckWav, &CheckMp3}) {
    box->setContainer(Frame1);
    box->setGeometry({240, top, 2895, 375});
    top += 360;
  }
  CheckOpen.setCaption("Orabel Open");
  CheckSpeak.setCaption("Orabel Speak Aloud");
  CheckWav.setCaption("Orabel Convert To Wav");
  CheckMp3.setCaption("Orabel Convert To Mp3");
  CommandOk.setCaption("OK");
  CommandOk.setDefault(true);
  CommandOk.setGeometry({240, 2520, 1935, 495});
  CommandCancel.setCaption("Cancel");
  CommandCancel.setCancel(true);
  CommandCancel.setGeometry({2400, 2520, 1935, 495});

  CommandOk.onClick = [this] { CommandOk_Click(); };
  CommandCancel.onClick = [this] { CommandCancel_Click(); };
}

FormShellExtensions::~FormShellExtensions() {
  // A window closed before the desktop's change is done waits for it: the change is never cut short.
  if (desktopWork_) desktopWork_->wait();
}

QString FormShellExtensions::ProgramPath() {
  // The running program itself: a folder named by the environment (a test's program folder) may
  // hold no program at all.
  return QFile::decodeName(core::programExecutable().c_str());
}

QString FormShellExtensions::CommandLine(const QString& programSwitch) {
  return u'"' + ProgramPath() + u'"' + programSwitch + QStringLiteral("\"%1\"");
}

void FormShellExtensions::Form_Load() {
  MultiLang::TranslateForm(*this);
  shellExtensions_ = std::make_unique<KelShellExtensions>();
  const std::array<forms::CheckBox*, 4> boxes = {&CheckOpen, &CheckSpeak, &CheckWav, &CheckMp3};
  for (size_t i = 0; i < kVerbs.size(); ++i) {
    if (shellExtensions_->ExistExplorerContextualExtension("txt", kVerbs[i].keyName) ||
        DesktopVerbEntries::exists(kVerbs[i].keyName))
      boxes[i]->setValue(1);
  }
}

void FormShellExtensions::Form_Unload(int& /*cancel*/) {
  shellExtensions_.reset();
}

void FormShellExtensions::CommandOk_Click() {
  if (desktopWork_) return;
  std::vector<DesktopVerbs::Verb> desktopVerbs;
  const std::array<forms::CheckBox*, 4> boxes = {&CheckOpen, &CheckSpeak, &CheckWav, &CheckMp3};
  for (size_t i = 0; i < kVerbs.size(); ++i) {
    const Verb& verb = kVerbs[i];
    const bool checked = boxes[i]->value() == 1;
    for (const DocumentType& type : kDocumentTypes) {
      if (checked) {
        shellExtensions_->RegisterFileType(type.extension, type.progId);
        shellExtensions_->AddExplorerContextualExtension(type.extension, verb.keyName,
                                                         MultiLang::TranslateText(verb.menuText),
                                                         CommandLine(verb.programSwitch));
      } else {
        shellExtensions_->RemoveExplorerContextualExtension(type.extension, verb.keyName);
      }
    }
    desktopVerbs.push_back({QString::fromLatin1(verb.keyName), MultiLang::TranslateText(verb.menuText),
                            QString::fromLatin1(verb.programSwitch).trimmed(), verb.offer, checked});
  }
  // The desktop's tools take seconds on a busy machine: the window stays responsive meanwhile,
  // its boxes and buttons disabled, and closes when they are done.
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           &CheckOpen, &CheckSpeak, &CheckWav, &CheckMp3, &CommandOk, &CommandCancel})
    control->setEnabled(false);
  const auto work = [program = ProgramPath(), desktopVerbs] { DesktopVerbs::apply(program, desktopVerbs); };
  desktopWork_.reset(QThread::create(work));
  QObject::connect(desktopWork_.get(), &QThread::finished, this, [this] { unload(); });
  desktopWork_->start();
  // A thread the system would not give: the tools run here, the window waiting for them.
  if (!desktopWork_->isRunning() && !desktopWork_->isFinished()) {
    work();
    unload();
  }
}

void FormShellExtensions::CommandCancel_Click() {
  unload();
}

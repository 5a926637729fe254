#include "smtp_unit.h"

#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include <QLabel>

#include <core/write_all.h>
#include <forms/controls.h>
#include <forms/units.h>

#include <msgwin/msgwin.h>

#include "ky_winsock.h"
#include "mail_pump.h"
#include "mail_text.h"
#include "mailbox.h"
#include "server_address.h"
#include "temp_file_stream.h"

namespace smtp {
namespace {

constexpr std::size_t kNameBuffer = 256;  // host variable names and file names: 255 characters

// The host window and variable of the export call in progress.
struct CallState {
  msgwin::Hwnd hostWindow = 0;
  std::string variable;
  bool messageSent = false;  // the server accepted the message; later errors change nothing
};
CallState gCall;

void SetVariable(const std::string& value) {
  if (!gCall.hostWindow) return;
  host::HostVariableRecord record;
  record.name = gCall.variable.c_str();
  record.value = value.c_str();
  msgwin::sendMessage(gCall.hostWindow, host::kWmSetVariable, 0, msgwin::Lparam(&record));
}

std::string text(const char* s) {
  return s ? std::string(s) : std::string();
}

// A subject goes into one header line; its line breaks become blanks.
std::string oneLine(const std::string& value) {
  std::string line;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    line.push_back(value[i] == '\r' || value[i] == '\n' ? ' ' : value[i]);
  }
  return line;
}

// A port the user wrote is a number from 1 to 65535 or a service the system knows; no port at all
// takes the mail service's. Runs with the Winsock binding loaded; Winsock answers lookups only
// between a start-up and its clean-up.
bool usableServer(const std::string& server) {
  const std::optional<std::string> port = ServerPort(server);
  if (!port || PortNumber(*port)) return true;
  if (!IsServiceName(*port)) return false;
  TkyWinsock& winsock = TkyWinsock::instance();
  ws::WSADATA data;
  if (winsock.WSAStartup(TkyWinsock::kVersion, &data) != 0) return false;
  const bool known = winsock.getservbyname(port->c_str(), "tcp") != nullptr;
  winsock.WSACleanup();
  return known;
}

// A line on the error output, which may be a pipe nobody reads: that must not end the host.
void errorLine(const std::string& line) {
  const std::string text = "qlSend: " + line + "\n";
  core::writeAllWithoutSigpipe(STDERR_FILENO, text.data(), text.size());
}

void installPump() {
  setMessagePump(&msgwin::processMessages);
}

}  // namespace

TMainForm::TMainForm()
    : forms::Form("TMainForm"),
      LblAbout(add<forms::Label>("LblAbout")),
      BtnOK(add<forms::CommandButton>("BtnOK")) {
  setCaption("About Quillet for Tutorix");
  setBorderStyle(forms::BorderStyle::FixedDialog);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);
  clientArea()->setFixedSize(362, 183);

  LblAbout.setGeometry({forms::pixelsToTwips(8), forms::pixelsToTwips(8), forms::pixelsToTwips(350),
                        forms::pixelsToTwips(137)});
  LblAbout.setCaption(AboutText());
  if (auto* label = qobject_cast<QLabel*>(LblAbout.widget())) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
  }
  BtnOK.setGeometry({forms::pixelsToTwips(143), forms::pixelsToTwips(150), forms::pixelsToTwips(75),
                     forms::pixelsToTwips(25)});
  BtnOK.setCaption("OK");
  BtnOK.setDefault(true);
  BtnOK.onClick = [this] { unload(); };

  MailMessage.SetContentType("text/plain");
  MailMessage.ReturnReceipt = false;
  SMTP.DefaultPort = 25;
  SMTP.MailMessage = &MailMessage;
  SMTP.OnError = [](void*, std::string&) {
    if (!gCall.messageSent) SetVariable(kOperationCancelled);
  };
  SMTP.OnMailSent = [](void*) {
    gCall.messageSent = true;
    SetVariable(kMessageSent);
  };

  OpenDialog.defaultExtension = "txt";
  OpenDialog.filters = {{"Text files (*.txt)", "*.txt"}};
}

QString TMainForm::AboutText() {
  return "Quillet (SMTP) for Tutorix\n"
         "\n"
         "This Plain Function Library (PFL) gives your Tutorix application \n"
         "access to SMTP mail servers and mail posting capabilities\n"
         "\n"
         "It sends plain-text messages through any SMTP mail server.\n"
         "\n"
         "Functions: qlSend, qlImportText, qlHasWinsock, qlAbout";
}

int qlAbout() {
  try {
    installPump();
    auto form = std::make_unique<TMainForm>();
    form->BtnOK.setFocus();
    form->showModal();
    return 1;
  } catch (...) {
    return 0;
  }
}

int qlSend(const host::HostContext* context, const char* server, const char* returnAddress, const char* to,
           const char* subject, const char* body, const char* variable) {
  // A longer name would not fit the host's buffer and a cut one would set some other variable: the
  // call sends nothing, and as no variable can say why, the error output does.
  if (text(variable).size() >= kNameBuffer) {
    errorLine(std::string(kInvalidVariable) + " (more than " + std::to_string(kNameBuffer - 1) +
              " characters)");
    return 0;
  }
  int result = 1;
  gCall.hostWindow = context ? context->hostWindow : 0;
  gCall.variable = text(variable);
  gCall.messageSent = false;
  SetVariable("");
  try {
    installPump();
    auto form = std::make_unique<TMainForm>();
    try {
      const std::optional<TvxMailAddress> sender = ParseUserAddress(text(returnAddress));
      const std::optional<TvxMailAddress> recipient = ParseUserAddress(text(to));
      if (!TkyWinsock::instance().Available()) {
        SetVariable(kOperationCancelled);
        result = 0;
      } else if (!sender || !recipient) {
        SetVariable(sender ? kInvalidRecipient : kInvalidSender);
        result = 0;
      } else {
        form->SMTP.setWinsockLoaded(true);
        if (!usableServer(text(server))) {
          SetVariable(kInvalidServer);
          result = 0;
        } else {
          form->SMTP.Server = text(server);
          form->MailMessage.Sender().Assign(*sender);
          form->MailMessage.Recipients().Clear();
          form->MailMessage.Recipients().Add(std::make_unique<TvxMailAddress>(*recipient));
          form->MailMessage.SetSubject(oneLine(text(subject)));
          form->MailMessage.SetBody(splitLines(text(body)));
          form->SMTP.Send();
        }
      }
    } catch (const ESpoolError& e) {
      // Told apart from a server's refusal, which the variable's text cannot do: the user's own
      // folder or limits are at fault.
      errorLine(e.what());
      SetVariable(kOperationCancelled);
      result = 0;
    } catch (...) {
      SetVariable(kOperationCancelled);
      result = 0;
    }
  } catch (...) {
    SetVariable(kOperationCancelled);  // the form itself could not be made
    result = 0;
  }
  gCall = {};
  return result;
}

host::HGLOBAL qlImportText(const char* title) {
  try {
    installPump();
    auto form = std::make_unique<TMainForm>();
    form->OpenDialog.title = QString::fromLocal8Bit(text(title).c_str());
    forms::FileDialogAnswer answer = forms::dialogs().fileDialog(form->OpenDialog);
    std::string chosen =
        answer.accepted && !answer.files.isEmpty() ? answer.files.first().toStdString() : "0";
    // A cut name would name another file: a longer one counts as no choice.
    if (chosen.size() >= kNameBuffer) chosen = "0";
    host::HGLOBAL block = host::GlobalAlloc(host::kGmemMoveable, chosen.size() + 1);
    if (!block) return 0;
    std::memcpy(host::GlobalLock(block), chosen.c_str(), chosen.size() + 1);
    host::GlobalUnlock(block);
    return block;
  } catch (...) {
    return 0;
  }
}

int qlHasWinsock() {
  try {
    auto form = std::make_unique<TMainForm>();
    return TkyWinsock::instance().Available() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace smtp

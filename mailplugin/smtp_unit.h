// The plug-in's exported functions and its main form. The form is both the About window and the
// holder of the mail components a send uses; every export makes one and releases it before it
// returns. The C entry points of the library (exports/) call these.
#pragma once

#include <memory>
#include <string>

#include <forms/dialogs.h>
#include <forms/form.h>
#include <host/global_memory.h>
#include <host/pfl_abi.h>

#include "mail_message.h"
#include "vx_smtp.h"

namespace smtp {

inline constexpr const char* kMessageSent = "Message sent";
inline constexpr const char* kOperationCancelled = "Error. Operation cancelled";
// Refused before connecting: the text is not exactly one mail address.
inline constexpr const char* kInvalidSender = "Error. Invalid sender address";
inline constexpr const char* kInvalidRecipient = "Error. Invalid recipient address";
// Refused before connecting: the port is not a number from 1 to 65535 nor a service the system knows.
inline constexpr const char* kInvalidServer = "Error. Invalid server address";
// Refused before anything else, on the error output, since no variable of that name can be set: the
// name is longer than 255 characters.
inline constexpr const char* kInvalidVariable = "Error. Invalid variable name";

class TMainForm : public forms::Form {
 public:
  TMainForm();

  forms::Label& LblAbout;
  forms::CommandButton& BtnOK;
  TvxMessage MailMessage;
  TvxSMTP SMTP;
  forms::FileDialogRequest OpenDialog;

  static QString AboutText();
};

int qlAbout();
int qlSend(const host::HostContext* context, const char* server, const char* returnAddress, const char* to,
           const char* subject, const char* body, const char* variable);
host::HGLOBAL qlImportText(const char* title);
int qlHasWinsock();

}  // namespace smtp

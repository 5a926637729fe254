#include "vx_smtp.h"

#include <algorithm>

#include <msgwin/msgwin.h>

#include "ky_exceptions.h"
#include "mail_errors.h"
#include "mailbox.h"
#include "string_table.h"
#include "temp_file_stream.h"

namespace smtp {
namespace {

constexpr int kQuitWaitAfterDelivery = 5;  // seconds

constexpr const char* kInvalidAddress = "Invalid mail address";

int replyClass(int code) {
  return code < 0 ? 0 : code / 100;
}

}  // namespace

const TvxSMTP::Responder TvxSMTP::kResponders[] = {
    nullptr,  // Stop
    &TvxSMTP::greetingResp,
    &TvxSMTP::heloResp,
    &TvxSMTP::heloBareResp,
    &TvxSMTP::mailFromResp,
    &TvxSMTP::rcptToResp,
    &TvxSMTP::dataResp,
    &TvxSMTP::postDataResp,
    &TvxSMTP::quitResp,
};

TvxSMTP::TvxSMTP() {
  DefaultPort = 25;
  serviceName_ = "smtp";
}

void TvxSMTP::setState(SmtpState next) {
  static_assert(std::size(kResponders) == size_t(SmtpState::Last), "one entry per state");
  state_ = next;
}

void TvxSMTP::runDialogue() {
  while (state_ != SmtpState::Stop) {
    int code = ReadReply();
    (this->*kResponders[size_t(state_)])(code);
  }
}

void TvxSMTP::serverError() {
  setState(SmtpState::Stop);
  throw EServerError(LastReply());
}

void TvxSMTP::Send() {
  try {
    Open();
    TransmitMessage();
  } catch (...) {
    closeAfterFailure();
    throw;
  }
  closeAfterDelivery();
}

void TvxSMTP::closeAfterFailure() {
  // A QUIT the server refuses replaces the first error; a peer that is gone or silent by now only
  // confirms it, and the first error says more.
  try {
    Close();
  } catch (const EServerError&) {
    throw;
  } catch (const std::exception& e) {
    abandonQuit(e);
  }
}

void TvxSMTP::closeAfterDelivery() {
  // The server has taken the message: a QUIT that fails now must not make a caller that retries
  // on failure send it a second time, and a silent server must not hold the caller's thread for the
  // whole time limit over a goodbye.
  const int fullWait = TimeOut();
  setTimeOut(std::min(fullWait, kQuitWaitAfterDelivery));
  try {
    Close();
  } catch (const std::exception& e) {
    abandonQuit(e);
  }
  setTimeOut(fullWait);
}

void TvxSMTP::abandonQuit(const std::exception& error) {
  addToLog(std::string("QUIT failed: ") + error.what());
  Disconnect();
}

void TvxSMTP::Connect() {
  if (Server.empty()) SocketError(strings::kServerRequired);
  ResetFlags();
  TvxMailBase::Connect();
}

void TvxSMTP::ProtocolLogin() {
  OpenConnection();
  setState(SmtpState::ServerGreet);
  runDialogue();
}

void TvxSMTP::greetingResp(int code) {
  if (replyClass(code) != 2) serverError();
  SendLine("HELO " + LocalHostName());
  setState(SmtpState::Helo);
}

void TvxSMTP::heloResp(int code) {
  if (replyClass(code) == 2) {
    setState(SmtpState::Stop);
    return;
  }
  SendLine("HELO");
  setState(SmtpState::HeloBare);
}

void TvxSMTP::heloBareResp(int code) {
  if (replyClass(code) != 2) serverError();
  setState(SmtpState::Stop);
}

std::vector<std::string> TvxSMTP::envelopeRecipients() const {
  if (!RecipientOverride.empty()) return RecipientOverride;
  std::vector<std::string> list;
  for (const TvxAddressList* addresses :
       {&MailMessage->Recipients(), &MailMessage->CC(), &MailMessage->BCC()}) {
    for (int i = 0; i < addresses->Count(); ++i) list.push_back(addresses->Items(i).Address());
  }
  return list;
}

void TvxSMTP::TransmitMessage() {
  if (!MailMessage) SocketError(strings::kMailMessageRequired);
  MailMessage->Validate();
  recipients_ = envelopeRecipients();
  nextRecipient_ = 0;
  // Anything but one mailbox could end the command early and add parameters or commands to it; a
  // cut one would deliver elsewhere.
  const std::string& sender = MailMessage->Sender().Address();
  bool unsafe = !sender.empty() && !IsMailbox(sender);
  for (auto& r : recipients_) unsafe = unsafe || !IsMailbox(r);
  if (unsafe) throw EMessageError(kInvalidAddress);

  TTempFileStream text;
  if (OnPrepare) OnPrepare(this);
  try {
    MailMessage->EncodeToStream(text);
  } catch (const EInOutError&) {
    text.CheckFile();  // the file's own reason says more than the encoder's
    throw;
  }
  // Only a message that is whole in the spool goes on to the server.
  text.Complete();

  if (OnSending) OnSending(this);
  if (!sender.empty()) {
    SendLine("MAIL FROM:<" + sender + ">");
    setState(SmtpState::MailFrom);
  } else {
    sendNextRecipient();
  }
  runDialogue();

  SendStream(text);
  text.CheckFile();  // a text cut by a failed read must not be ended with the "." that delivers it
  SendLine("");
  SendLine(".");
  setState(SmtpState::PostData);
  runDialogue();
  if (OnMailSent) OnMailSent(this);
}

void TvxSMTP::mailFromResp(int code) {
  if (replyClass(code) != 2) serverError();
  sendNextRecipient();
}

void TvxSMTP::sendNextRecipient() {
  if (nextRecipient_ < recipients_.size()) {
    const std::string& address = recipients_[nextRecipient_];
    SendLine("RCPT TO:<" + address + ">");
    setState(SmtpState::RcptTo);
    return;
  }
  SendLine("DATA");
  setState(SmtpState::Data);
}

void TvxSMTP::rcptToResp(int code) {
  if (replyClass(code) != 2) {
    bool proceed = false;
    if (OnAddressRejected) OnAddressRejected(this, recipients_[nextRecipient_], LastReply(), proceed);
    if (!proceed) serverError();
  }
  ++nextRecipient_;
  sendNextRecipient();
}

void TvxSMTP::dataResp(int code) {
  if (replyClass(code) != 3) serverError();
  setState(SmtpState::Stop);  // the text follows
}

void TvxSMTP::postDataResp(int code) {
  if (replyClass(code) != 2) serverError();
  setState(SmtpState::Stop);
}

void TvxSMTP::ProtocolLogout() {
  msgwin::processMessages();
  SendLine("QUIT");
  setState(SmtpState::Quit);
  runDialogue();
}

void TvxSMTP::quitResp(int code) {
  if (replyClass(code) != 2) serverError();
  setState(SmtpState::Stop);
}

}  // namespace smtp

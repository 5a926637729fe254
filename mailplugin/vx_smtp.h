// TvxSMTP: sends one mail message to a mail server. The command dialogue is a state machine: each
// command moves to the state whose response handler tests the server's reply and sends the next
// command; state() is the only way to change state.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "mail_message.h"
#include "vx_mail_base.h"

namespace smtp {

using TvxAddressRejectedEvent = std::function<void(void* sender, const std::string& address,
                                                   const std::string& serverReply, bool& proceed)>;

class TvxSMTP : public TvxMailBase {
 public:
  enum class SmtpState {
    Stop,         // no reply awaited
    ServerGreet,  // the greeting after connecting
    Helo,         // "HELO" with the local host name
    HeloBare,     // "HELO" alone, after the server refused the first
    MailFrom,
    RcptTo,
    Data,
    PostData,  // the "." after the message text
    Quit,
    Last
  };

  TvxSMTP();

  TvxMessage* MailMessage = nullptr;
  // When it has entries they replace the message's recipients in the envelope, unchanged.
  std::vector<std::string> RecipientOverride;

  TNotifyEvent OnPrepare, OnSending, OnMailSent;
  TvxAddressRejectedEvent OnAddressRejected;

  // One whole connection: open, transmit, and close in every case. Once the server has accepted the
  // message the send has succeeded, whatever its QUIT meets.
  void Send();
  void TransmitMessage();

  SmtpState state() const { return state_; }

 protected:
  void Connect() override;
  void ProtocolLogin() override;
  void ProtocolLogout() override;

 private:
  using Responder = void (TvxSMTP::*)(int code);
  static const Responder kResponders[];  // the state's reply handler, one entry per state

  void setState(SmtpState next);  // the ONLY way to change state
  void runDialogue();             // reads replies and hands them to the state's responder until Stop
  [[noreturn]] void serverError();
  void closeAfterFailure();
  void closeAfterDelivery();
  void abandonQuit(const std::exception& error);  // logs the failure and drops the connection
  void sendNextRecipient();
  std::vector<std::string> envelopeRecipients() const;

  void greetingResp(int code);
  void heloResp(int code);
  void heloBareResp(int code);
  void mailFromResp(int code);
  void rcptToResp(int code);
  void dataResp(int code);
  void postDataResp(int code);
  void quitResp(int code);

  SmtpState state_ = SmtpState::Stop;
  std::vector<std::string> recipients_;  // of the send in progress
  size_t nextRecipient_ = 0;
};

}  // namespace smtp

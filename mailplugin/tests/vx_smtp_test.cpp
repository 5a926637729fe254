// The SMTP dialogue against scripted peers on 127.0.0.1: the exact command transcript, the reply
// tests of every step, rejected recipients, QUIT after failures, and transport errors.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ky_exceptions.h"
#include "loopback_peer.h"
#include "mail_errors.h"
#include "mail_test_support.h"
#include "vx_smtp.h"

namespace smtp {
namespace {

using testing::LoopbackPeer;
using Lines = std::vector<std::string>;

// Each test gets one message with a single recipient and a body holding a lone "." line, a client
// pointed at it, and event handlers that each append their name to events_, so tests can compare
// the exact order of callbacks.
class SmtpDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    message_.Sender().SetAddress("me@example.org");
    message_.Recipients().AddAddress("you@example.net", "");
    message_.SetSubject("Hi");
    message_.SetBody({"Hello,", ".", "Regards"});
    smtp_.MailMessage = &message_;
    smtp_.setWinsockLoaded(true);
    // Time limits here count ticks of the time counter; a 10 ms tick keeps the tests that wait for
    // a time-out short.
    smtp_.setTickInterval(10);
    smtp_.setTimeOut(1000);
    smtp_.OnOpen = [this](void*) { events_.push_back("open"); };
    smtp_.OnPrepare = [this](void*) { events_.push_back("prepare"); };
    smtp_.OnSending = [this](void*) { events_.push_back("sending"); };
    // Progress is recorded with its percent and byte count; a full send yields "progress 100
    // <size>" and then "progress 0 0".
    smtp_.OnProgress = [this](void*, int perc, int bytes) {
      events_.push_back("progress " + std::to_string(perc) + " " + std::to_string(bytes));
    };
    smtp_.OnMailSent = [this](void*) { events_.push_back("sent"); };
    smtp_.OnClosing = [this](void*) { events_.push_back("closing"); };
    smtp_.OnClosed = [this](void*) { events_.push_back("closed"); };
    // The error text arrives by reference and is recorded with an "error " prefix; the tests
    // expect it before "closing" and "closed".
    smtp_.OnError = [this](void*, std::string& msg) { events_.push_back("error " + msg); };
  }

  // The wire form the encoder gives a copy of the test message.
  std::string expectedText() {
    // A separate message with the same fields as SetUp, so the two must be changed together or the
    // data comparison in the first test fails.
    TvxMessage copy;
    copy.Sender().SetAddress("me@example.org");
    copy.Recipients().AddAddress("you@example.net", "");
    copy.SetSubject("Hi");
    copy.SetBody({"Hello,", ".", "Regards"});
    std::ostringstream out;
    copy.EncodeToStream(out);
    return out.str();
  }
  // The first command carries the client's own host name, so the expected transcript matches
  // whatever machine runs the tests.
  std::string helo() { return "HELO " + smtp_.LocalHostName(); }

  // Returns what() of the expected error type; any other exception, or none, adds a failure and
  // returns "", so the caller's comparison fails as well.
  template <typename Error>
  std::string sendFailing() {
    try {
      smtp_.Send();
    } catch (const Error& e) {
      return e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "other exception: " << e.what();
      return "";
    }
    ADD_FAILURE() << "no exception";
    return "";
  }

  TvxMessage message_;
  TvxSMTP smtp_;
  Lines events_;
};

TEST_F(SmtpDialogueTest, SendsTheWholeDialogueInOrder) {
  // The peer answers each command in turn with the next scripted reply, the first one being the
  // greeting sent on connect.
  LoopbackPeer peer({"220 mail.test ESMTP", "250 hello", "250 sender ok", "250 recipient ok", "354 go ahead",
                     "250 queued", "221 bye"});
  smtp_.Server = peer.server();
  smtp_.Send();
  EXPECT_EQ(peer.transcript(),
            (Lines{helo(), "MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "DATA", ".", "QUIT"}));
  // The message text, then the empty line; the lone "." line is doubled by the encoder.
  EXPECT_EQ(testing::withoutStampLines(peer.data()), testing::withoutStampLines(expectedText()) + "\r\n");
  // The body line "." must reach the peer as "..", the dot doubled so it cannot end the data
  // early.
  EXPECT_NE(peer.data().find("\r\n..\r\n"), std::string::npos);
  // The peer's data is the encoded text plus the final empty line, so the byte count in the
  // progress event is that length minus its 2-byte CRLF.
  int size = int(peer.data().size()) - 2;
  EXPECT_EQ(events_, (Lines{"open", "prepare", "sending", "progress 100 " + std::to_string(size),
                            "progress 0 0", "sent", "closing", "closed"}));
  EXPECT_FALSE(smtp_.Connected());
}

// After a 554 greeting no HELO is sent; only QUIT follows, and the error text is the server's line
// exactly.
TEST_F(SmtpDialogueTest, RefusedGreetingFailsWithItsLineAndStillSaysQuit) {
  LoopbackPeer peer({"554 no service here", "221 bye"});
  smtp_.Server = peer.server();
  EXPECT_EQ(sendFailing<EServerError>(), "554 no service here");
  EXPECT_EQ(peer.transcript(), Lines{"QUIT"});
  EXPECT_FALSE(smtp_.Connected());
}

// A 500 to "HELO <host>" makes the client retry with a bare "HELO", and the next 250 lets the
// dialogue go on as usual.
TEST_F(SmtpDialogueTest, RefusedHeloFallsBackToBareHelo) {
  LoopbackPeer peer({"220 hi", "500 what?", "250 ok", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  smtp_.Send();
  EXPECT_EQ(peer.transcript(), (Lines{helo(), "HELO", "MAIL FROM:<me@example.org>",
                                      "RCPT TO:<you@example.net>", "DATA", ".", "QUIT"}));
}

TEST_F(SmtpDialogueTest, MultiLineRepliesCountByTheirCode) {
  // Lines with "-" after the code continue a reply and the line with a space ends it, so seven
  // replies answer six commands and LastReply keeps the last line of the final reply.
  LoopbackPeer peer({"220-mail.test\r\n220 ready", "250-mail.test\r\n250-SIZE 1000\r\n250 HELP", "250 ok",
                     "250 ok", "354 go", "250 ok", "221-bye\r\n221 really"});
  smtp_.Server = peer.server();
  smtp_.Send();
  EXPECT_EQ(peer.transcript().size(), 6u);
  EXPECT_EQ(smtp_.LastReply(), "221 really");
}

TEST_F(SmtpDialogueTest, FailedStepsEndTheSendWithTheServersLine) {
  struct {
    Lines replies;
    std::string error;
    Lines transcript;
  } cases[] = {
      {{"220 hi", "500 no", "501 still no", "221 bye"}, "501 still no", {"HELO", "QUIT"}},
      {{"220 hi", "250 ok", "553 sender refused", "221 bye"},
       "553 sender refused",
       {"MAIL FROM:<me@example.org>", "QUIT"}},
      {{"220 hi", "250 ok", "250 ok", "550 no such user", "221 bye"},
       "550 no such user",
       {"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "QUIT"}},
      // DATA must be answered with class 3.
      {{"220 hi", "250 ok", "250 ok", "250 ok", "250 data?", "221 bye"},
       "250 data?",
       {"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "DATA", "QUIT"}},
      {{"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "452 no room", "221 bye"},
       "452 no room",
       {"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "DATA", ".", "QUIT"}},
      // A reply without a number fails every test.
      {{"220 hi", "250 ok", "hello?", "221 bye"}, "hello?", {"MAIL FROM:<me@example.org>", "QUIT"}},
  };
  for (auto& c : cases) {
    // A fresh client for each case, without the SetUp handlers or time settings, so no state
    // carries over between cases.
    TvxSMTP smtp;
    smtp.MailMessage = &message_;
    LoopbackPeer peer(c.replies);
    smtp.Server = peer.server();
    std::string error;
    try {
      smtp.Send();
    } catch (const EServerError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    Lines got = peer.transcript();
    // The first case fails on the bare HELO: "HELO <host>" got 500 and the retry got 501, which
    // becomes the error.
    got.erase(got.begin());  // the HELO with the host name
    EXPECT_EQ(got, c.transcript) << c.error;
  }
}

TEST_F(SmtpDialogueTest, RejectedRecipientCanBeSkippedByTheHandler) {
  message_.Recipients().Clear();
  message_.Recipients().AddAddress("nobody@example.net", "");
  message_.BCC().AddAddress("hidden@example.net", "");
  std::vector<std::string> rejected;
  // The handler is called with proceed false; setting it true keeps the send going, so the BCC
  // address still gets its RCPT.
  smtp_.OnAddressRejected = [&](void*, const std::string& address, const std::string& reply, bool& proceed) {
    rejected.push_back(address + " / " + reply);
    EXPECT_FALSE(proceed);
    proceed = true;
  };
  // The fourth reply, 550, answers the first RCPT; the following 250 answers the RCPT for the BCC
  // address.
  LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "550 unknown", "250 ok", "354 go", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  smtp_.Send();
  EXPECT_EQ(rejected, Lines{"nobody@example.net / 550 unknown"});
  EXPECT_EQ(peer.transcript(), (Lines{helo(), "MAIL FROM:<me@example.org>", "RCPT TO:<nobody@example.net>",
                                      "RCPT TO:<hidden@example.net>", "DATA", ".", "QUIT"}));
}

TEST_F(SmtpDialogueTest, RecipientOverrideReplacesTheMessagesRecipients) {
  smtp_.RecipientOverride = {"a@example.com", "b@example.com"};
  LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  smtp_.Send();
  Lines got = peer.transcript();
  // Index 0 is HELO and 1 is MAIL FROM, so the two override addresses take the RCPT slots in the
  // order given.
  EXPECT_EQ(got[2], "RCPT TO:<a@example.com>");
  EXPECT_EQ(got[3], "RCPT TO:<b@example.com>");
}

TEST_F(SmtpDialogueTest, AFailingQuitReplacesTheFirstErrorAndKeepsTheSocket) {
  // The sender is refused with 550, then QUIT is answered with 500: the QUIT reply becomes the
  // error, and Connected stays true.
  LoopbackPeer peer({"220 hi", "250 ok", "550 sender refused", "500 not now"});
  smtp_.Server = peer.server();
  EXPECT_EQ(sendFailing<EServerError>(), "500 not now");
  EXPECT_TRUE(smtp_.Connected());
}

// The server has the message once it answered the "."; a QUIT that fails after that is no failure
// of the send, and the connection is closed.
TEST_F(SmtpDialogueTest, AFailingQuitAfterDeliveryLeavesTheSendDone) {
  struct {
    const char* quitReply;
    Lines eventsAfterSent;
  } cases[] = {
      {"500 not now", {"sent", "closing", "closed"}},
      {"<close>", {"sent", "error [10094] Graceful shutdown in progress", "closing", "closed"}},
  };
  for (auto& c : cases) {
    events_.clear();
    LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 queued", c.quitReply});
    smtp_.Server = peer.server();
    EXPECT_NO_THROW(smtp_.Send()) << c.quitReply;
    auto sent = std::find(events_.begin(), events_.end(), "sent");
    EXPECT_EQ(Lines(sent, events_.end()), c.eventsAfterSent) << c.quitReply;
    EXPECT_FALSE(smtp_.Connected());
    EXPECT_EQ(peer.transcript().back(), "QUIT");
  }
}

// Once the message is accepted a silent server gets five seconds (ticks here) for its QUIT reply,
// not the whole time limit: the client goes first, long before the peer's minute is up.
TEST_F(SmtpDialogueTest, QuitAfterDeliveryWaitsOnlyBriefly) {
  // A limit of 100000 ticks would far outlast the test; the "<hold>" peer never answers QUIT, so
  // the shorter wait after delivery must end it.
  smtp_.setTimeOut(100000);
  LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 queued", "<hold>"});
  smtp_.Server = peer.server();
  EXPECT_NO_THROW(smtp_.Send());
  auto sent = std::find(events_.begin(), events_.end(), "sent");
  EXPECT_EQ(Lines(sent, events_.end()), (Lines{"sent", "error Operation timed out", "closing", "closed"}));
  EXPECT_TRUE(peer.clientLeft());
  // The short QUIT wait leaves the configured limit as it was.
  EXPECT_EQ(smtp_.TimeOut(), 100000);
}

// A peer that closes while a reply is awaited ends the wait at once with the close error, not with
// the time limit (ten seconds here, so a missed close would show as a time-out). After a refusal,
// a peer that closes on QUIT leaves the refusal as the error.
TEST_F(SmtpDialogueTest, APeerThatClosesIsNoticedAtOnce) {
  // linesSent is the number of commands the peer saw before it closed: none, the HELO, or only the
  // QUIT after a 554 greeting.
  const std::string closed = "[10094] Graceful shutdown in progress";
  struct {
    Lines replies;
    std::string error;
    std::size_t linesSent;
  } cases[] = {
      {{"<close>"}, closed, 0},                        // right after accepting
      {{"220 hi", "<close>"}, closed, 1},              // after HELO
      {{"554 go away", "<close>"}, "554 go away", 1},  // on QUIT
  };
  for (auto& c : cases) {
    events_.clear();
    LoopbackPeer peer(c.replies);
    smtp_.Server = peer.server();
    try {
      smtp_.Send();
      ADD_FAILURE() << c.error;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    // Every case raises the close error as an event, even the third, whose thrown error stays the
    // 554 refusal.
    EXPECT_EQ(events_, (Lines{"open", "error " + closed, "closing", "closed"}));
    EXPECT_EQ(peer.transcript().size(), c.linesSent);
    EXPECT_FALSE(smtp_.Connected());
  }
}

// The rest of a reply line longer than the line buffer is dropped, never read as the next reply.
TEST_F(SmtpDialogueTest, AnOverlongGreetingKeepsTheDialogueInStep) {
  // The 5000-character greeting exceeds the line buffer; if its rest were taken as a reply, every
  // later reply would answer the wrong command.
  LoopbackPeer peer({"220 " + std::string(5000, 'x'), "250 hello", "250 sender ok", "250 recipient ok",
                     "354 go ahead", "250 queued", "221 bye"});
  smtp_.Server = peer.server();
  smtp_.Send();
  EXPECT_EQ(peer.transcript(),
            (Lines{helo(), "MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "DATA", ".", "QUIT"}));
  EXPECT_EQ(smtp_.LastReply(), "221 bye");
}

TEST_F(SmtpDialogueTest, LineBreaksInAnAddressCannotAddCommands) {
  message_.Recipients().Clear();
  // An address holding CRLF and a second RCPT must be refused as a message error before MAIL FROM,
  // so the peer sees only HELO and QUIT.
  message_.Recipients().AddAddress("you@example.net>\r\nRCPT TO:<other@example.net", "");
  LoopbackPeer peer({"220 hi", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  sendFailing<EMessageError>();
  EXPECT_EQ(peer.transcript(), (Lines{helo(), "QUIT"}));
}

TEST_F(SmtpDialogueTest, MessageChecksComeBeforeTheEnvelope) {
  message_.Recipients().Clear();
  LoopbackPeer peer({"220 hi", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  // Empty recipient lists fail after HELO and before MAIL FROM, with QUIT still sent.
  EXPECT_EQ(sendFailing<EMessageError>(), "At least one Recipient, CC or BCC must be entered");
  EXPECT_EQ(peer.transcript(), (Lines{helo(), "QUIT"}));

  // Without MailMessage the client throws a socket error.
  TvxSMTP noMessage;
  LoopbackPeer peer2({"220 hi", "250 ok", "221 bye"});
  noMessage.Server = peer2.server();
  try {
    noMessage.Send();
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_STREQ(e.what(), "MailMessage property must be assigned");
  }
}

TEST_F(SmtpDialogueTest, TransportFailuresRaiseOnErrorFirst) {
  // "<silence>" makes the peer stop answering after the greeting; three ticks of 10 ms make the
  // time-out come quickly.
  LoopbackPeer peer({"220 hi", "<silence>"});
  smtp_.Server = peer.server();
  smtp_.setTimeOut(3);
  EXPECT_EQ(sendFailing<ETimedOutError>(), "Operation timed out");
  EXPECT_EQ(events_.back(), "closed");
  // The time-out is raised through OnError before the exception, and the closing events still
  // follow.
  EXPECT_NE(std::find(events_.begin(), events_.end(), "error Operation timed out"), events_.end());
  EXPECT_FALSE(smtp_.Connected());
}

TEST_F(SmtpDialogueTest, CancelWhileSendingTheText) {
  smtp_.OnProgress = [this](void*, int, int bytes) {
    // The first progress event with bytes is the one during the message text, so Cancel is called
    // while the text is being sent.
    if (bytes > 0) smtp_.Cancel();
  };
  LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"});
  smtp_.Server = peer.server();
  EXPECT_EQ(sendFailing<ECanceledError>(), "Operation has been canceled");
  EXPECT_FALSE(smtp_.Connected());
}

TEST_F(SmtpDialogueTest, WithoutServerNothingIsTried) {
  // Without a Server there is no open event, only the error event.
  EXPECT_EQ(sendFailing<ESocketError>(), "Server property is required");
  EXPECT_EQ(events_, Lines{"error Server property is required"});
}

}  // namespace
}  // namespace smtp

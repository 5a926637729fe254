// The plug-in's exported functions: in-process with a host window of the test, and end to end
// through the host harness against a loopback mail server (aiosmtpd).
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QApplication>
#include <QProcess>

#include <forms/dialogs.h>
#include <host/global_memory.h>
#include <msgwin/msgwin.h>

#include "ky_winsock.h"
#include "loopback_peer.h"
#include "mail_oracle.h"
#include "mail_test_support.h"
#include "smtp_unit.h"

namespace smtp {
namespace {

using testing::LoopbackPeer;
using Lines = std::vector<std::string>;

// A host window that keeps every variable setting.
class TestHost {
 public:
  TestHost() {
    context.hostWindow =
        msgwin::createWindow([this](msgwin::Hwnd, uint32_t msg, msgwin::Wparam, msgwin::Lparam l) {
          if (msg == host::kWmSetVariable) {
            auto* r = reinterpret_cast<const host::HostVariableRecord*>(l);
            settings.push_back(std::string(r->name) + "=" + r->value);
          }
          return msgwin::Lresult(0);
        });
  }
  ~TestHost() { msgwin::destroyWindow(context.hostWindow); }
  host::HostContext context;
  Lines settings;
};

// Once the server accepted the message, whatever its QUIT meets leaves the send a success, so a
// host that retries on failure does not send the mail twice.
TEST(SmtpExports, SendReportsThroughTheHostVariable) {
  for (const char* quitReply : {"221 bye", "500 not now", "<close>"}) {
    LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 ok", quitReply});
    TestHost host;
    std::string server = peer.server();
    EXPECT_EQ(qlSend(&host.context, server.c_str(), "me@example.org", "you@example.net", "Two\r\nlines",
                     "Hi\r\nthere", "Status"),
              1)
        << quitReply;
    EXPECT_EQ(host.settings, (Lines{"Status=", "Status=Message sent"})) << quitReply;
    EXPECT_NE(peer.data().find("Subject:  Two lines\r\n"), std::string::npos) << peer.data();
    EXPECT_NE(peer.data().find("\r\n\r\nHi\r\nthere\r\n"), std::string::npos);
  }
}

TEST(SmtpExports, FailuresSetTheErrorText) {
  struct {
    std::vector<std::string> replies;
    const char* to;
  } cases[] = {
      {{"220 hi", "250 ok", "250 ok", "550 no such user", "221 bye"}, "nobody@example.net"},
      {{"554 go away", "221 bye"}, "you@example.net"},
  };
  for (auto& c : cases) {
    LoopbackPeer peer(c.replies);
    TestHost host;
    std::string server = peer.server();
    EXPECT_EQ(qlSend(&host.context, server.c_str(), "me@example.org", c.to, "S", "B", "Status"), 0);
    ASSERT_FALSE(host.settings.empty());
    EXPECT_EQ(host.settings.front(), "Status=");
    EXPECT_EQ(host.settings.back(), "Status=Error. Operation cancelled");
  }
}

// Addresses as users write them: the mailbox goes into the envelope whole, the name into the header
// as a phrase readers take as written; anything that is not one mailbox is refused before connecting.
TEST(SmtpExports, AddressFormsTable) {
  const std::string longLocal(64, 'l'), longDomain = std::string(185, 'd') + ".org";  // 254 octets
  const std::string longest = longLocal + "@" + longDomain;
  // clang-format off
  struct Case { std::string from, to, status, mailFrom = "", fromHeader = "", rcptTo = "", toHeader = ""; } cases[] = {
      {"me@example.org",                      "you@example.net",          kMessageSent, "<me@example.org>",    "From:      <me@example.org>",                 "<you@example.net>", "To:        <you@example.net>"},
      {"Alice Rossi <alice@example.org>",     "Bob <bob@example.org>",    kMessageSent, "<alice@example.org>", "From:     Alice Rossi <alice@example.org>",   "<bob@example.org>", "To:       Bob <bob@example.org>"},
      {"\"Rossi, Alice\" <alice@example.org>", "bob@example.org (Bob R.)", kMessageSent, "<alice@example.org>", "From:     \"Rossi, Alice\" <alice@example.org>", "<bob@example.org>", "To:       \"Bob R.\" <bob@example.org>"},
      {" <alice@example.org> ",               "Ann \"Nan\" Lee <ann@[192.0.2.1]>", kMessageSent, "<alice@example.org>", "From:      <alice@example.org>", "<ann@[192.0.2.1]>", "To:       \"Ann \\\"Nan\\\" Lee\" <ann@[192.0.2.1]>"},
      {"\"Alice <x@y>\" <alice@example.org>", "\"(Bob) <b>\" <bob@example.org>", kMessageSent, "<alice@example.org>", "From:     \"Alice <x@y>\" <alice@example.org>", "<bob@example.org>", "To:       \"(Bob) <b>\" <bob@example.org>"},
      {"Alice Ross\xC3\xAC <alice@example.org>", "=?x?= <bob@example.org>", kMessageSent, "<alice@example.org>", "From:     =?utf-8?B?QWxpY2UgUm9zc8Os?= <alice@example.org>", "<bob@example.org>", "To:       =?utf-8?B?PT94Pz0=?= <bob@example.org>"},
      {longest,                               "\"o'neil\"@example.org",   kMessageSent, "<" + longest + ">",  "From:      <" + longest + ">",                "<\"o'neil\"@example.org>", "To:        <\"o'neil\"@example.org>"},
      {"me@example.org", "bob@example.org> NOTIFY=SUCCESS ORCPT=rfc822;x@y", kInvalidRecipient},
      {"me@example.org", "you@example.net>\r\nRCPT TO:<other@example.net",   kInvalidRecipient},
      {"me@example.org", "bob@example.org, carol@example.org",              kInvalidRecipient},
      {"me@example.org", "Bob <bob@example.org> <carol@example.org>",       kInvalidRecipient},
      {"me@example.org", "<bob@exa mple.org>",                              kInvalidRecipient},
      {"me@example.org", "bob",                                             kInvalidRecipient},
      {"me@example.org", "x" + longest,                                     kInvalidRecipient},
      {"Alice Rossi alice@example.org", "you@example.net",                  kInvalidSender},
      {"Alice Rossi <alice@example.org", "you@example.net",                 kInvalidSender},
      {"\"Alice <alice@example.org>", "you@example.net",                  kInvalidSender},
      {"Alice > <alice@example.org>", "you@example.net",                    kInvalidSender},
      {"\"Alice\" <x@y> <alice@example.org>", "you@example.net",           kInvalidSender},
      {"Alice\r\nBcc: eve@example.org <alice@example.org>", "you@example.net", kInvalidSender},
      {"caff\xC3\xA8@example.org", "you@example.net",                       kInvalidSender},
      {"", "you@example.net",                                               kInvalidSender},
  };
  // clang-format on
  const std::filesystem::path folder = testmain::scratch("address-forms");
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> sent;
  std::vector<std::string> sentFrom;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " / " + c.to);
    TestHost host;
    if (c.status != kMessageSent) {
      // Nothing listens there: a refusal that connected would end in the cancelled text instead.
      EXPECT_EQ(qlSend(&host.context, "127.0.0.1:9", c.from.c_str(), c.to.c_str(), "S", "B", "V"), 0);
      EXPECT_EQ(host.settings, (Lines{"V=", "V=" + c.status}));
      continue;
    }
    LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"});
    const std::string server = peer.server();
    // A refusal never connects, and the peer would wait for a connection.
    ASSERT_EQ(qlSend(&host.context, server.c_str(), c.from.c_str(), c.to.c_str(), "S", "B", "V"), 1);
    const Lines transcript = peer.transcript();
    ASSERT_GE(transcript.size(), 3u);
    EXPECT_EQ(transcript[1], "MAIL FROM:" + c.mailFrom);
    EXPECT_EQ(transcript[2], "RCPT TO:" + c.rcptTo);
    EXPECT_NE(peer.data().find("\r\n" + c.toHeader + "\r\n"), std::string::npos) << peer.data();
    EXPECT_EQ(peer.data().rfind(c.fromHeader + "\r\n", 0), 0u) << peer.data();
    sent.push_back(folder / (std::to_string(sent.size() + 1) + ".eml"));
    testing::writeFile(sent.back(), testing::unstuff(peer.data()));
    sentFrom.push_back(c.mailFrom);
  }
  // Python's parser reads every message sent without a defect, the sender's mailbox as sent.
  const std::vector<testing::OracleView> views = testing::readWithPython(sent);
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(sent[i].filename().string());
    EXPECT_TRUE(views[i].defects.empty()) << views[i].defects.front();
    ASSERT_EQ(views[i].from.size(), 1u);
    EXPECT_EQ("<" + views[i].from[0].second.toStdString() + ">", sentFrom[i]);
  }
}

TEST(SmtpExports, WithoutWinsockNothingIsTried) {
  TestHost host;
  TkyWinsock::instance().Unload();
  TkyWinsock::instance().setLibraryName("libno_such_winsock.so");
  EXPECT_EQ(qlHasWinsock(), 0);
  EXPECT_EQ(qlSend(&host.context, "127.0.0.1:1", "me@example.org", "you@example.net", "S", "B", "V"), 0);
  TkyWinsock::instance().setLibraryName(TkyWinsock::kDefaultLibrary);
  EXPECT_EQ(host.settings, (Lines{"V=", "V=Error. Operation cancelled"}));
  EXPECT_EQ(qlHasWinsock(), 1);
}

TEST(SmtpExports, ImportTextAnswersTheChosenFileOrZero) {
  forms::ScriptedDialogs dialogs;
  dialogs.answerFileDialog({true, {"/home/user/notes.txt"}, 1});
  dialogs.answerFileDialog({});
  dialogs.answerFileDialog({true, {QString("/") + QString(300, 'x')}, 1});
  for (const char* expected : {"/home/user/notes.txt", "0", "0"}) {
    host::HGLOBAL block = qlImportText("Pick a text");
    ASSERT_NE(block, 0u);
    EXPECT_STREQ(static_cast<const char*>(host::GlobalLock(block)), expected);
    host::GlobalFree(block);
  }
  ASSERT_EQ(dialogs.fileRequests.size(), 3u);
  EXPECT_EQ(dialogs.fileRequests[0].title, "Pick a text");
  EXPECT_EQ(dialogs.fileRequests[0].defaultExtension, "txt");
  EXPECT_EQ(dialogs.fileRequests[0].filters.front().patterns, "*.txt");
}

TEST(SmtpExports, AboutShowsTheFormUntilOk) {
  msgwin::Hwnd clicker = msgwin::createWindow([](msgwin::Hwnd, uint32_t msg, msgwin::Wparam, msgwin::Lparam) {
    if (msg == msgwin::kWmTimer) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TMainForm*>(w); form && form->isVisible()) {
          EXPECT_EQ(form->caption(), "About Quillet for Tutorix");
          form->BtnOK.click();
        }
      }
    }
    return msgwin::Lresult(0);
  });
  msgwin::setTimer(clicker, 1, 20);
  EXPECT_EQ(qlAbout(), 1);
  msgwin::destroyWindow(clicker);
  EXPECT_TRUE(
      TMainForm::AboutText().startsWith("Quillet (SMTP) for Tutorix\n\nThis Plain Function Library (PFL) "
                                        "gives your Tutorix application \naccess to SMTP mail servers"));
}

// End to end: the harness loads libsmtp.so as the host does and sends to aiosmtpd on loopback.
class SmtpEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { startSink(); }
  void TearDown() override { stopSink(); }
  // A fresh server with an empty folder; `options` as the server script takes them (a service whose
  // port it listens on, what it demands before taking mail).
  void startSink(const QStringList& options = {}) {
    folder_ = testmain::scratch("sink");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    sink_.start(
        "/usr/bin/python3",
        QStringList{testing::dataPath("smtp_sink.py").c_str(), QString::fromStdString(folder_)} + options);
    ASSERT_TRUE(sink_.waitForStarted(60000));
    while (!sink_.canReadLine() && sink_.waitForReadyRead(60000)) {
    }
    ASSERT_TRUE(sink_.canReadLine()) << sink_.readAllStandardError().toStdString();
    std::string line = sink_.readLine().trimmed().toStdString();
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    server_ = "127.0.0.1:" + line.substr(5);
  }
  void stopSink() {
    if (sink_.state() == QProcess::NotRunning) return;
    sink_.closeWriteChannel();
    if (!sink_.waitForFinished(5000)) sink_.kill();
    sink_.waitForFinished(1000);
  }

  // The harness's transcript of one qlSend call; what it wrote on its error output is kept in errors_.
  Lines send(const std::string& to, const std::string& body, const std::string& subject = "Greetings",
             const std::string& from = "me@example.org", const std::string& variable = "Status") {
    QProcess harness;
    QStringList args = {"libsmtp.so",
                        "qlSend",
                        QString::fromStdString(server_),
                        QString::fromStdString(from),
                        QString::fromStdString(to),
                        QString::fromStdString(subject),
                        QString::fromStdString(body),
                        QString::fromStdString(variable)};
    harness.setProcessEnvironment(environment_);
    harness.start(launcher_.front(), launcher_.mid(1) + args);
    EXPECT_TRUE(harness.waitForFinished(60000));
    errors_ = harness.readAllStandardError().toStdString();
    Lines lines;
    std::istringstream out(harness.readAllStandardOutput().toStdString());
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    return lines;
  }
  std::string received(int n, const char* ext) { return readFile(folder_ / (std::to_string(n) + ext)); }
  std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the harness under a file-size limit of `kilobytes` with SIGXFSZ ignored, as a shell's
  // `ulimit -f` and `trap '' XFSZ` would: a write past the limit fails with EFBIG.
  void limitFileSize(int kilobytes) {
    launcher_ = {"/bin/bash",
                 "-c",
                 "ulimit -f \"$1\" && trap '' XFSZ && shift && exec \"$@\"",
                 "limit",
                 QString::number(kilobytes),
                 "./pfl_host"};
  }
  std::size_t messagesStored() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      count += entry.path().extension() == ".eml";
    return count;
  }

  QStringList launcher_ = {"./pfl_host"};
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
  QProcess sink_;
  std::filesystem::path folder_;
  std::string server_;
  std::string errors_;
};

TEST_F(SmtpEndToEnd, MessageArrivesAsTheEncoderWroteIt) {
  std::string body = "Hello,\r\n.\r\n.leading dot\r\nBye";
  EXPECT_EQ(send("you@example.net", body),
            (Lines{"variable Status = \"\"", "variable Status = \"Message sent\"", "result 1"}));
  // The server takes the transparency dots off; the empty line after the text is part of what is sent.
  EXPECT_EQ(
      testing::withoutStampLines(received(1, ".eml")),
      testing::unstuff(testing::sentText("me@example.org", "you@example.net", "Greetings", body)) + "\r\n");
  EXPECT_EQ(received(1, ".env"), "me@example.org\nyou@example.net\n");
}

// Read by Python's own parser, 8-bit text arrives as the text the host handed over.
TEST_F(SmtpEndToEnd, AnItalianSubjectAndBodyArriveAsSent) {
  const std::string subject = "Perch\xC3\xA9 la citt\xC3\xA0 \xC3\xA8 gi\xC3\xA0 sveglia";
  const std::string body = "Un caff\xC3\xA8 = 1\xE2\x82\xAC\r\n\r\nA pi\xC3\xB9 tardi";
  EXPECT_EQ(send("you@example.net", body, subject).back(), "result 1");
  const std::vector<testing::OracleView> views = testing::readWithPython({folder_ / "1.eml"});
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].subject, QString::fromUtf8(subject));
  EXPECT_EQ(views[0].body, QString::fromUtf8("Un caff\xC3\xA8 = 1\xE2\x82\xAC\n\nA pi\xC3\xB9 tardi\n\n"));
  EXPECT_TRUE(views[0].defects.empty());
  EXPECT_NE(views[0].messageId.find('@'), std::string::npos);
}

// Names as users write them reach a reader as written, with the mailbox as the envelope's address.
TEST_F(SmtpEndToEnd, DisplayNamesArriveWholeBesideTheirAddresses) {
  // clang-format off
  struct { std::string from, to; QString fromName, toName; } cases[] = {
      {"Alice Rossi <alice@example.org>",                "bob@example.org",                    "Alice Rossi",                  ""},
      {"\"Rossi, Alice\" <alice@example.org>",           "Bob \"the Builder\" <bob@example.org>", "Rossi, Alice",                 "Bob \"the Builder\""},
      {"Alice Ross\xC3\xAC, Dr. <alice@example.org>",      "=?utf-8?B?w6k=?= <bob@example.org>",  QString::fromUtf8("Alice Ross\xC3\xAC, Dr."), "=?utf-8?B?w6k=?="},
      {"\"Alice <x@y>\" <alice@example.org>",            "\"Bob (b@x)\" <bob@example.org>",      "Alice <x@y>",                  "Bob (b@x)"},
  };
  // clang-format on
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(send(cases[i].to, "text", "Greetings", cases[i].from).back(), "result 1") << cases[i].from;
    EXPECT_EQ(received(int(i) + 1, ".env"), "alice@example.org\nbob@example.org\n");
    files.push_back(folder_ / (std::to_string(i + 1) + ".eml"));
  }
  const std::vector<testing::OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), std::size(cases));
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(cases[i].from);
    EXPECT_TRUE(views[i].defects.empty()) << views[i].defects.front();
    ASSERT_EQ(views[i].from.size(), 1u);
    EXPECT_EQ(views[i].from[0], std::pair(cases[i].fromName, QString("alice@example.org")));
    ASSERT_EQ(views[i].to.size(), 1u);
    EXPECT_EQ(views[i].to[0], std::pair(cases[i].toName, QString("bob@example.org")));
  }
}

// A port that is neither a number from 1 to 65535 nor a service the system knows is refused before
// anything connects; the server never sees a connection for it.
TEST_F(SmtpEndToEnd, AServerPortThatIsNoPortIsRefusedBeforeConnecting) {
  const std::string working = server_;
  const std::string host = working.substr(0, working.find(':'));
  for (const std::string& server : {working + "x", host + ":99999", host + ":0", host + ":", host + ":-25",
                                    host + ":no-such-service", std::string(":smtp x")}) {
    server_ = server;
    EXPECT_EQ(
        send("you@example.net", "text"),
        (Lines{"variable Status = \"\"", "variable Status = \"Error. Invalid server address\"", "result 0"}))
        << server;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "connections"));
  server_ = working;
  EXPECT_EQ(send("you@example.net", "text").back(), "result 1");
  EXPECT_EQ(readFile(folder_ / "connections"), "connection\n");
}

// True when this process may listen on `port` (busy or not); the ports below 1024 need root.
bool mayListenOn(std::uint16_t port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool refused =
      ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EACCES;
  ::close(probe);
  return !refused;
}

// The first TCP service of the system's list that anyone may listen on.
QString unprivilegedService() {
  QString name;
  setservent(1);
  while (const servent* entry = getservent()) {
    if (std::string_view(entry->s_proto) == "tcp" && ntohs(std::uint16_t(entry->s_port)) >= 1024) {
      name = entry->s_name;
      break;
    }
  }
  endservent();
  return name;
}

// A port written as a service name reaches the server listening on that service's port. Where the
// mail ports cannot be listened on (they need root), an unprivileged service stands in, so that the
// name's lookup is proven all the same.
TEST_F(SmtpEndToEnd, AServiceNameReachesTheServerOnItsPort) {
  stopSink();
  const QStringList services = mayListenOn(587) && mayListenOn(25) ? QStringList{"submission", "smtp", "mail"}
                                                                   : QStringList{unprivilegedService()};
  for (const QString& service : services) {
    SCOPED_TRACE(service.toStdString());
    startSink({"--service", service});
    server_ = "127.0.0.1:" + service.toStdString();
    EXPECT_EQ(send("you@example.net", "text"),
              (Lines{"variable Status = \"\"", "variable Status = \"Message sent\"", "result 1"}));
    EXPECT_EQ(received(1, ".env"), "me@example.org\nyou@example.net\n");
    stopSink();
  }
}

// A variable name the host's buffer cannot hold refuses the call before anything is sent: no
// variable of that name can be set, so the error output says why. 255 characters are taken.
TEST_F(SmtpEndToEnd, AVariableNameLongerThan255CharactersIsRefusedBeforeSending) {
  const std::string longest(255, 'v');
  EXPECT_EQ(
      send("you@example.net", "text", "Greetings", "me@example.org", longest),
      (Lines{"variable " + longest + " = \"\"", "variable " + longest + " = \"Message sent\"", "result 1"}));
  for (const std::size_t size : {256, 4000}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(send("you@example.net", "text", "Greetings", "me@example.org", std::string(size, 'v')),
              Lines{"result 0"});
    EXPECT_NE(errors_.find(kInvalidVariable), std::string::npos) << errors_;
  }
  EXPECT_EQ(readFile(folder_ / "connections"), "connection\n");
}

// The plug-in speaks plain SMTP with HELO over IPv4: a server that takes mail only after STARTTLS or
// AUTH ends the send in the error text, an IPv6 literal is no server address, and a mailbox in UTF-8
// is refused before connecting. None of them ever reports "Message sent".
TEST_F(SmtpEndToEnd, WhatThePlugInDoesNotSpeakEndsInAnError) {
  for (const char* demand : {"starttls", "auth"}) {
    SCOPED_TRACE(demand);
    stopSink();
    startSink({"--demand", demand});
    const Lines lines = send("you@example.net", "text");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "variable Status = \"Error. Operation cancelled\"");
    EXPECT_EQ(lines.back(), "result 0");
    EXPECT_EQ(readFile(folder_ / "connections"), "connection\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "1.eml"));
  }
  auto refusal = [](const std::string& text) {
    return Lines{"variable Status = \"\"", "variable Status = \"" + text + "\"", "result 0"};
  };
  const std::string port = server_.substr(server_.find(':'));
  for (const std::string& server : {"[::1]" + port, "::1" + port}) {
    server_ = server;
    EXPECT_EQ(send("you@example.net", "text"), refusal(kInvalidServer)) << server;
  }
  server_ = "127.0.0.1" + port;
  EXPECT_EQ(send("pi\xC3\xB9@example.net", "text"), refusal(kInvalidRecipient));
  EXPECT_EQ(send("you@example.net", "text", "S", "jos\xC3\xA9@example.org"), refusal(kInvalidSender));
  EXPECT_EQ(readFile(folder_ / "connections"), "connection\n");
}

// A paragraph longer than any buffer goes out quoted-printable and arrives byte for byte.
TEST_F(SmtpEndToEnd, AThirtyThousandCharacterParagraphArrivesWhole) {
  std::string paragraph;
  for (int i = 0; paragraph.size() < 30000; ++i)
    paragraph += "word" + std::to_string(i) + (i % 7 ? " " : "=x ");
  paragraph.resize(30000);
  const std::string body = "Intro\r\n" + paragraph + "\r\nEnd";
  EXPECT_EQ(send("you@example.net", body).back(), "result 1");
  const std::vector<testing::OracleView> views = testing::readWithPython({folder_ / "1.eml"});
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0].defects.empty());
  EXPECT_EQ(views[0].body.toStdString(), "Intro\n" + paragraph + "\nEnd\n\n");
}

// Long names and subjects are folded: no header line holds more than 78 characters, nor more than 76
// with an encoded word; readers get the text whole (the subject up to its 245 bytes, cut on a
// character and labelled UTF-8, never Windows-1252).
TEST_F(SmtpEndToEnd, LongHeadersAreFoldedWithinTheLineLimits) {
  std::string asciiName = "Maria", utf8Name = "Perch\xC3\xA9", accented, asciiSubject = "Subject";
  while (asciiName.size() < 220) asciiName += " Giovanna";
  while (utf8Name.size() < 300) utf8Name += " la citt\xC3\xA0 \xC3\xA8";
  for (int i = 0; i < 130; ++i) accented += "\xC3\xA8";
  while (asciiSubject.size() < 240) asciiSubject += " long";
  // clang-format off
  struct Case { std::string fromName, toName, subject; } cases[] = {
      {asciiName, utf8Name,                      accented},
      {utf8Name,  "Rossi, " + asciiName,          asciiSubject},
      {"",        asciiName + " " + asciiName,    utf8Name},
  };
  // clang-format on
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(
        send("\"" + c.toName + "\" <bob@example.org>", "text", c.subject, c.fromName + " <alice@example.org>")
            .back(),
        "result 1");
    files.push_back(folder_ / (std::to_string(i + 1) + ".eml"));
  }
  const std::vector<testing::OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), std::size(cases));
  for (std::size_t i = 0; i < views.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.subject);
    const std::string wire = received(int(i) + 1, ".eml");
    for (const std::string& line : splitLines(wire.substr(0, wire.find("\r\n\r\n")))) {
      EXPECT_LE(line.size(), line.find("=?") == std::string::npos ? 78u : 76u) << line;
    }
    EXPECT_EQ(wire.find("windows-1252"), std::string::npos);
    EXPECT_TRUE(views[i].defects.empty()) << views[i].defects.front();
    EXPECT_EQ(views[i].subject, QString::fromUtf8(cutOnCharacter(c.subject, 245)));
    // Strict RFC 2047 reading of the From value; Python's address parser keeps the blanks between
    // encoded words, which RFC 2047 drops.
    const std::string fromName = cutOnCharacter(c.fromName);
    EXPECT_EQ(views[i].fromBytes, (fromName.empty() ? "" : fromName + " ") + "<alice@example.org>");
    ASSERT_EQ(views[i].to.size(), 1u);
    EXPECT_EQ(views[i].to[0].second, "bob@example.org");

    TvxMessage decoded;
    std::istringstream in(wire);
    decoded.DecodeFromStream(in);
    EXPECT_EQ(decoded.Sender().Name(), fromName);
    EXPECT_EQ(decoded.Sender().Address(), "alice@example.org");
    ASSERT_EQ(decoded.Recipients().Count(), 1);
    EXPECT_EQ(decoded.Recipients().Items(0).Name(), cutOnCharacter(c.toName));
    EXPECT_EQ(decoded.Subject(), cutOnCharacter(c.subject, 245));
  }
}

// The host killed in the middle of the message text (the server has asked for it and reads none)
// leaves nothing of the message in its temporary folder.
TEST(SmtpKilledSend, LeavesNothingInTheTemporaryFolder) {
  const std::filesystem::path temporary = testmain::scratch("killed-send"),
                              runtime = testmain::scratch("runtime");
  for (const auto& folder : {temporary, runtime}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  // Qt would make its runtime folder in the temporary folder when none is given.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "<stall>"});
  QProcess harness;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", QString::fromStdString(temporary.string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  harness.setProcessEnvironment(environment);
  harness.start("./pfl_host",
                {"libsmtp.so", "qlSend", QString::fromStdString(peer.server()), "me@example.org",
                 "you@example.net", "Private", "Nobody else may read this.", "Status"});
  ASSERT_TRUE(harness.waitForStarted(60000));
  ASSERT_TRUE(peer.waitForStall(std::chrono::seconds(60))) << harness.readAllStandardError().toStdString();
  harness.kill();
  ASSERT_TRUE(harness.waitForFinished(60000));
  EXPECT_EQ(harness.exitStatus(), QProcess::CrashExit);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary))
    left.push_back(entry.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

// Lines of 62 characters and a line break, `bytes` long in all.
std::string reportLines(std::size_t bytes) {
  std::string text;
  for (int line = 1; text.size() + 64 <= bytes; ++line) {
    std::string number = std::to_string(line);
    text += "Line " + std::string(5 - number.size(), '0') + number +
            " of the quarterly report: sales, costs, outlook.\r\n";
  }
  return text + std::string(bytes - text.size(), 'x');
}

// A spool that cannot hold the whole message (here a file-size limit; a full folder fails the same
// writes): the server never takes the message, the host learns the failure and the error output
// says why. A short message fails only in the spool's last flush.
TEST_F(SmtpEndToEnd, AMessageTheSpoolCannotHoldWholeIsNotSent) {
  const std::filesystem::path spool = testmain::scratch("limited-spool");
  std::filesystem::create_directories(spool);
  environment_.insert("TMPDIR", QString::fromStdString(spool.string()));
  // clang-format off
  struct { int limitKilobytes; std::size_t bodyBytes; bool sent; } cases[] = {
      {2,  3 * 1024,  false},
      {2,  6 * 1024,  false},
      {60, 62 * 1024, false},  // the limit falls inside the last of the spool's 8 KB buffers
      {60, 50 * 1024, true},
  };
  // clang-format on
  std::size_t stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bodyBytes) + " bytes under " + std::to_string(c.limitKilobytes) + " KB");
    limitFileSize(c.limitKilobytes);
    const std::string body = reportLines(c.bodyBytes);
    const Lines transcript = send("you@example.net", body, "Quarterly report");
    if (c.sent) {
      EXPECT_EQ(transcript,
                (Lines{"variable Status = \"\"", "variable Status = \"Message sent\"", "result 1"}));
      EXPECT_EQ(messagesStored(), ++stored);
      EXPECT_NE(received(int(stored), ".eml").find(body), std::string::npos);
      EXPECT_EQ(errors_.find("qlSend:"), std::string::npos) << errors_;
      continue;
    }
    EXPECT_EQ(transcript, (Lines{"variable Status = \"\"", "variable Status = \"Error. Operation cancelled\"",
                                 "result 0"}));
    EXPECT_EQ(messagesStored(), stored);
    EXPECT_NE(errors_.find("qlSend: the message could not be kept whole in a temporary file in \"" +
                           spool.string() + "\": File too large\n"),
              std::string::npos)
        << errors_;
  }
}

// $TMPDIR that names no folder: the message is spooled in the system's temporary folder and sent;
// one that cannot take a file fails the send, and the error output names the folder and the reason.
TEST_F(SmtpEndToEnd, TheSpoolFolderFollowsTmpdirWhenItIsAFolder) {
  const std::filesystem::path scratch = testmain::scratch("spool-folders");
  std::filesystem::create_directories(scratch);
  const std::string aFile = (scratch / "a-file").string();
  std::ofstream(aFile) << "not a folder";
  std::size_t stored = 0;
  for (const std::string& tmpdir : {(scratch / "missing").string(), aFile, std::string()}) {
    SCOPED_TRACE(tmpdir);
    environment_.insert("TMPDIR", QString::fromStdString(tmpdir));
    EXPECT_EQ(send("you@example.net", "Spooled elsewhere").back(), "result 1");
    EXPECT_EQ(messagesStored(), ++stored);
    EXPECT_EQ(errors_.find("qlSend:"), std::string::npos) << errors_;
  }
  environment_.insert("TMPDIR", "/proc");  // a folder no one can make a file in
  EXPECT_EQ(
      send("you@example.net", "Nowhere to spool"),
      (Lines{"variable Status = \"\"", "variable Status = \"Error. Operation cancelled\"", "result 0"}));
  EXPECT_EQ(messagesStored(), stored);
  EXPECT_NE(errors_.find("qlSend: cannot make a temporary file for the message in \"/proc\": "),
            std::string::npos)
      << errors_;
}

TEST_F(SmtpEndToEnd, RejectedRecipientAndStoppedServerFail) {
  Lines rejected = send("reject@example.net", "text");
  ASSERT_GE(rejected.size(), 3u);
  EXPECT_EQ(rejected.front(), "variable Status = \"\"");
  EXPECT_EQ(rejected[rejected.size() - 2], "variable Status = \"Error. Operation cancelled\"");
  EXPECT_EQ(rejected.back(), "result 0");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "1.eml"));

  stopSink();
  Lines stopped = send("you@example.net", "text");
  ASSERT_GE(stopped.size(), 3u);
  EXPECT_EQ(stopped[stopped.size() - 2], "variable Status = \"Error. Operation cancelled\"");
  EXPECT_EQ(stopped.back(), "result 0");
}

}  // namespace
}  // namespace smtp

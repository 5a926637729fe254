/*
 * Tests that OpenAddress passes on only web and mail addresses, and that the About and Donations
 * forms open the addresses the build configures while taking their captions from a loaded language
 * file. RecordedLaunches swaps the launcher for a recorder for its lifetime, so most tests start
 * no program. Tests that load a language file load a missing one afterwards to go back to the
 * built-in texts.
 */
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include "core/open_address.h"
#include "dialogs/about_config.h"
#include "dialogs/form_about.h"
#include "dialogs/form_donations.h"
#include "support/multi_lang.h"
#include "support/tests/outside_program_fakes.h"

namespace {

// Records what would have been opened instead of starting the desktop's handler.
class RecordedLaunches {
 public:
  RecordedLaunches() {
    // The recorder returns true, so Open reports success for each address it lets through, with
    // the program and its arguments kept as one list.
    OpenAddress::SetLauncher([this](const QString& program, const QStringList& arguments) {
      launches << (QStringList{program} + arguments);
      return true;
    });
  }
  // Clears the launcher so the lambda capturing this does not outlive the recorder.
  ~RecordedLaunches() { OpenAddress::SetLauncher({}); }
  QList<QStringList> launches;
};

// Entries are CRLF-separated lines, a built-in text prefixed 1 followed by its translation
// prefixed 2; the tests below expect "home page:" to show as "pagina web:". ASSERT_TRUE returns
// from this function only, not from the test.
void loadLanguage(const QByteArray& entries) {
  QFile file(testmain::scratchPath("test.lng"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(entries);
  file.close();
  MultiLang::LoadLanguageFile(file.fileName());
}

TEST(OpenAddress, OnlyWebAndMailAddresses) {
  struct Case {
    const char* address;
    bool openable;
  } cases[] = {
      {"https://orabel.example.org/donate?amount=5&x=1", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"mailto:someone@example.org", true},
      {"mailto:", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"", false},
  };
  RecordedLaunches recorded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(OpenAddress::IsOpenable(c.address), c.openable);
    EXPECT_EQ(OpenAddress::Open(c.address), c.openable);
  }
  // Exactly four cases are openable, and only they reach the launcher; the first shows xdg-open
  // receiving the whole address, query string included, as one argument.
  ASSERT_EQ(recorded.launches.size(), 4);
  EXPECT_EQ(recorded.launches[0],
            (QStringList{"xdg-open", "https://orabel.example.org/donate?amount=5&x=1"}));
}

// Starts the real handler: a recording xdg-open put first on PATH. The address holds %20, &, $( )
// and ; so any splitting or shell expansion would change what is recorded.
TEST(OpenAddress, StartsTheHandlerWithTheAddressAsOneArgument) {
  const QString folder = outside_program_fakes::freshFolder("handler");
  const QString handler = outside_program_fakes::writeRecordingProgram(folder, "xdg-open");
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", folder.toUtf8() + ":" + path);
  const QString address = "https://example.org/a%20b?x=1&y=$(true);z";
  const bool opened = OpenAddress::Open(address);
  QElapsedTimer timer;
  timer.start();
  // The handler runs apart from the test, which polls its record for up to 60 seconds.
  while (outside_program_fakes::recordedArguments(handler).isEmpty() && timer.elapsed() < 60000)
    QThread::msleep(10);
  qputenv("PATH", path);
  EXPECT_TRUE(opened);
  EXPECT_EQ(outside_program_fakes::recordedArguments(handler), QStringList{address});
}

TEST(FormAbout, LinksOpenTheConfiguredAddressesOnALeftClick) {
  // A language file may translate the captions; the links still lead where the build says.
  loadLanguage("1home page:\r\n2pagina web:\r\n1" + AboutConfig::AuthorWeb().toUtf8() +
               "\r\n2file:///etc/passwd\r\n");
  RecordedLaunches recorded;
  {
    forms::FormSlot<FormAbout> slot;
    FormAbout& about = slot.get();
    EXPECT_EQ(about.Label2.caption(), "pagina web:");
    EXPECT_EQ(about.LabelEMail.caption(), AboutConfig::AuthorEmail());
    EXPECT_TRUE(about.Label3.caption().contains(AboutConfig::AuthorName()));
    // Right clicks must launch nothing; only the left clicks below count.
    QTest::mousePress(about.LabelEMail.widget(), Qt::RightButton);
    QTest::mousePress(about.LabelWeb3.widget(), Qt::RightButton);
    EXPECT_TRUE(recorded.launches.isEmpty());
    QTest::mousePress(about.LabelEMail.widget(), Qt::LeftButton);
    QTest::mousePress(about.LabelWeb3.widget(), Qt::LeftButton);
    about.Command1.click();
    EXPECT_FALSE(slot.isLoaded());
  }
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  // The web link opens AuthorWeb although the language file translates that text to a file
  // address, so translation changes the captions but not the targets.
  EXPECT_EQ(recorded.launches, (QList<QStringList>{{"xdg-open", "mailto:" + AboutConfig::AuthorEmail()},
                                                   {"xdg-open", AboutConfig::AuthorWeb()}}));
}

TEST(FormDonations, PaymentButtonOpensThePageAndStaysOpen) {
  loadLanguage(
      "1Support with a Donation\r\n2Sostieni con una donazione\r\n"
      "1This software is and will always remain free.\r\n2Questo programma è gratuito.\r\n");
  RecordedLaunches recorded;
  {
    forms::FormSlot<FormDonations> slot;
    FormDonations& form = slot.get();
    EXPECT_EQ(form.caption(), "Sostieni con una donazione");
    EXPECT_TRUE(form.Text1.text().startsWith("This software is and will always remain free."));
    EXPECT_TRUE(form.Text1.text().endsWith(AboutConfig::AuthorName()));
    // The payment button opens the page but leaves the form loaded; only Cancel unloads it.
    form.CommandPayPal.click();
    EXPECT_TRUE(slot.isLoaded());
    form.CommandCancel.click();
    EXPECT_FALSE(slot.isLoaded());
  }
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  EXPECT_EQ(recorded.launches, (QList<QStringList>{{"xdg-open", AboutConfig::DonationPage()}}));
}

}  // namespace

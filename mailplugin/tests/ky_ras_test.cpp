// The dial-up client against the scripted phonebook of our "rasapi32" library.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>

#include "ky_exceptions.h"
#include "ky_ras.h"

namespace smtp {
namespace {

// Before each test a three-entry phonebook is written and RAS_PHONEBOOK is pointed at it. Office
// walks through five states to a connection, Busy stops after two states with error 676, and Lan
// is already active.
class KyRasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = testmain::scratch("phonebook.ini").string();
    std::ofstream(book_) << "[Office]\nStates=0,2,5,14,8192\nIp=10.1.2.3\nStepMs=1\n"
                            "[Busy]\nStates=0,2\nError=676\nStepMs=1\n"
                            "[Lan]\nActive=1\nIp=192.0.2.7\n";
    setenv("RAS_PHONEBOOK", book_.c_str(), 1);
  }
  // The 10 ms tick keeps dialling fast. Error boxes and status texts go into the fixture's vectors
  // instead of being shown, so tests can compare them.
  std::unique_ptr<TkyRas> make() {
    auto ras = std::make_unique<TkyRas>();
    ras->setTickInterval(10);
    ras->ShowError = [this](const std::string& text) { boxes_.push_back(text); };
    ras->OnStatusChange = [this](void*, const std::string& status) { statuses_.push_back(status); };
    return ras;
  }

  std::string book_;
  std::vector<std::string> boxes_;
  std::vector<std::string> statuses_;
};

// Entries come back in file order. With no service set, Connect dials nothing, reports no status,
// and still counts as connected.
TEST_F(KyRasTest, WithoutServiceNothingIsDialled) {
  auto ras = make();
  EXPECT_EQ(ras->Entries(), (std::vector<std::string>{"Office", "Busy", "Lan"}));
  ras->Connect();
  EXPECT_TRUE(ras->Connected());
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(KyRasTest, DialsTheServiceAndReportsEachStep) {
  auto ras = make();
  bool disconnected = false;
  ras->OnDisconnected = [&](void*) { disconnected = true; };
  ras->SetService("Office");
  ras->Connect();
  EXPECT_TRUE(ras->Connected());
  EXPECT_EQ(statuses_,
            (std::vector<std::string>{"Initializing...", "Dialing...", "Verifying user name and password",
                                      "User name and password verified", "Successfully connected"}));
  ras->HangUp();
  EXPECT_FALSE(ras->Connected());
  EXPECT_TRUE(disconnected);
}

// An active entry is reused as it stands, so no dialling states are reported.
TEST_F(KyRasTest, AnExistingConnectionOfTheServiceIsUsed) {
  auto ras = make();
  ras->SetService("Lan");
  ras->Connect();
  EXPECT_TRUE(ras->Connected());
  EXPECT_TRUE(statuses_.empty());
}

// The library's error text and its code 676 both reach the exception, and the client ends up
// disconnected.
TEST_F(KyRasTest, ScriptedFailureRaisesWithTheLibrarysText) {
  auto ras = make();
  ras->SetService("Busy");
  try {
    ras->Connect();
    FAIL();
  } catch (const ERASError& e) {
    EXPECT_STREQ(e.what(), "The phone line is busy.");
    EXPECT_EQ(e.code(), 676u);
  }
  EXPECT_FALSE(ras->Connected());
}

// An unknown name is refused: the service stays empty and exactly one box is shown.
TEST_F(KyRasTest, ServiceSetterRefusesUnknownNames) {
  auto ras = make();
  ras->SetService("Nowhere");
  EXPECT_EQ(ras->Service(), "");
  EXPECT_EQ(boxes_, std::vector<std::string>{"Invalid service name"});
}

// With the variable unset, the setter's only message is that RAS was not found.
TEST_F(KyRasTest, WithoutRasTheSetterSaysSo) {
  unsetenv("RAS_PHONEBOOK");
  auto ras = make();
  ras->SetService("Office");
  EXPECT_EQ(boxes_, std::vector<std::string>{"TkyRas component was unable to detect\rRAS on your system."});
}

// State 18 has no text and gives an empty string.
TEST_F(KyRasTest, StatusTextsOfStates) {
  EXPECT_EQ(TkyRas::StatusText(0x2000), "Successfully connected");
  EXPECT_EQ(TkyRas::StatusText(21), "Logging on to Network");
  EXPECT_EQ(TkyRas::StatusText(18), "");
}

}  // namespace
}  // namespace smtp

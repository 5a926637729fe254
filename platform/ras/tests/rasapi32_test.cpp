// The "rasapi32" stand-in as a caller sees it: opened with dlopen, dialling scripted entries.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <without_thread_room.h>

#include <msgwin/msgwin.h>
#include <ras/phonebook.h>
#include <ras/rasapi_api.h>

namespace {

// Covers a lower-case key, spaces inside the States list, a hex state, a comment line and a blank
// line.
TEST(Phonebook, ParsesEntriesWithTheirScripts) {
  auto entries = ras::parsePhonebook(
      "; dial-up entries\n[Office]\nPassword=secret\nStates=0, "
      "2,0x2000\nIp=10.1.2.3\n\n[Home]\nerror=691\nActive=1\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Office");
  EXPECT_EQ(entries[0].password, "secret");
  EXPECT_EQ(entries[0].states, (std::vector<std::uint32_t>{0, 2, 0x2000}));
  EXPECT_EQ(entries[0].ip, "10.1.2.3");
  EXPECT_FALSE(entries[0].active);
  EXPECT_EQ(entries[1].name, "Home");
  EXPECT_EQ(entries[1].error, 691u);
  EXPECT_TRUE(entries[1].active);
}

// Each test writes a three-entry phonebook, points RAS_PHONEBOOK at it, opens the library and
// gathers the RASDIALEVENT notices sent to its own window.
class RasApi32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto book = testmain::scratch("phonebook.ini");
    // Lan is active from the start, so every connection list begins with it; StepMs=1 keeps each
    // script short.
    std::ofstream(book) << "[Office]\nStates=0,2,5,14,8192\nIp=10.1.2.3\nStepMs=1\n"
                           "[Busy]\nPassword=stored\nStates=0,2\nError=676\nStepMs=1\n"
                           "[Lan]\nActive=1\nIp=192.0.2.7\n";
    setenv("RAS_PHONEBOOK", book.c_str(), 1);
    lib_ = dlopen("./librasapi32.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    window_ = msgwin::createWindow([this](msgwin::Hwnd, uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
      // Keeps wParam as the state and lParam as the error, as play posts them.
      if (msg == ras::kRasDialEventMessage) notices_.push_back({ras::DWORD(w), ras::DWORD(l)});
      return msgwin::Lresult(0);
    });
  }
  void TearDown() override {
    msgwin::destroyWindow(window_);
    if (lib_) dlclose(lib_);
  }
  template <typename Proc>
  Proc fn(const char* name) {
    return reinterpret_cast<Proc>(dlsym(lib_, name));
  }
  bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a fault's limit only
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Checks done again after each wait for window messages, so notices are gathered between
      // checks.
      msgwin::waitMessage(10);
    }
    return true;
  }
  std::vector<ras::RASCONNA> active() {
    std::vector<ras::RASCONNA> list(10);
    // Room for ten connections; only the first record's dwSize is set, since the library checks
    // that one alone, and the list is cut to the count returned.
    list[0].dwSize = sizeof(ras::RASCONNA);
    ras::DWORD cb = ras::DWORD(list.size() * sizeof(ras::RASCONNA)), count = 0;
    EXPECT_EQ(fn<ras::RasEnumConnectionsProc>("RasEnumConnectionsA")(list.data(), &cb, &count), 0u);
    list.resize(count);
    return list;
  }
  ras::RASDIALPARAMSA paramsOf(const char* entry) {
    ras::RASDIALPARAMSA p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, entry);
    return p;
  }

  void* lib_ = nullptr;
  msgwin::Hwnd window_ = 0;
  std::vector<std::pair<ras::DWORD, ras::DWORD>> notices_;
};

TEST_F(RasApi32Test, EnumeratesThePhonebook) {
  ras::RASENTRYNAMEA names[25];
  names[0].dwSize = sizeof(ras::RASENTRYNAMEA);
  ras::DWORD cb = sizeof names, count = 0;
  ASSERT_EQ(fn<ras::RasEnumEntriesProc>("RasEnumEntriesA")(nullptr, nullptr, names, &cb, &count), 0u);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(names[0].szEntryName, "Office");
  EXPECT_STREQ(names[2].szEntryName, "Lan");
  // Ten bytes cannot hold even one record, so the call fails and reports three records' worth in
  // cb.
  cb = 10;
  EXPECT_EQ(fn<ras::RasEnumEntriesProc>("RasEnumEntriesA")(nullptr, nullptr, names, &cb, &count),
            ras::kErrorBufferTooSmall);
  EXPECT_EQ(cb, 3 * sizeof(ras::RASENTRYNAMEA));
}

TEST_F(RasApi32Test, DialPlaysTheScriptThenTheConnectionIsActiveUntilHungUp) {
  auto p = paramsOf("Office");
  ras::HRASCONN conn = 0;
  ASSERT_EQ(fn<ras::RasDialProc>("RasDialA")(nullptr, nullptr, &p, ras::kNotifierWindow, window_, &conn), 0u);
  // Office scripts five states (0, 2, 5, 14 and 8192), so the fifth notice is kRascsConnected with
  // no error.
  ASSERT_TRUE(pumpUntil([&] { return notices_.size() == 5; }));
  EXPECT_EQ(notices_.back(), std::make_pair(ras::kRascsConnected, ras::DWORD(0)));
  auto list = active();
  ASSERT_EQ(list.size(), 2u);  // the scripted LAN connection and ours
  // Lan took the first handle when the library started, so our dial is listed second.
  EXPECT_STREQ(list[1].szEntryName, "Office");
  EXPECT_EQ(list[1].hrasconn, conn);

  ras::RASPPPIPA ip{};
  ip.dwSize = sizeof ip;
  ras::DWORD cb = sizeof ip;
  ASSERT_EQ(fn<ras::RasGetProjectionInfoProc>("RasGetProjectionInfoA")(conn, ras::kRaspPppIp, &ip, &cb), 0u);
  EXPECT_STREQ(ip.szIpAddress, "10.1.2.3");

  EXPECT_EQ(fn<ras::RasHangUpProc>("RasHangUpA")(conn), 0u);
  // After the hang-up only Lan is listed.
  EXPECT_EQ(active().size(), 1u);
}

// Each dial plays on a thread of its own: where none can be started, the dial fails with an error
// the caller can show, leaves no connection behind, and the process (a host) goes on.
TEST_F(RasApi32Test, ADialWithoutAThreadFailsTheCallInsteadOfTheProcess) {
#ifdef WITHOUT_THREAD_ROOM_SANITIZED
  GTEST_SKIP() << "no address-space limit can be set under the sanitizer";
#else
  auto dial = fn<ras::RasDialProc>("RasDialA");
  auto p = paramsOf("Office");
  // The body returns 1 or 2 for the failures named in the message below, and 0 when the dial fails
  // with kErrorNotEnoughMemory and leaves only Lan listed.
  const int status = testmain::exitStatusWithoutThreadRoom([&] {
    ras::HRASCONN conn = 0;
    if (dial(nullptr, nullptr, &p, ras::kNotifierWindow, window_, &conn) != ras::kErrorNotEnoughMemory)
      return 1;
    return active().size() == 1 ? 0 : 2;  // the scripted LAN connection alone
  });
  EXPECT_EQ(status, 0)
      << "1: the dial started or failed otherwise, 2: a connection left, 100: no limit, 101: an "
         "exception";
  char text[256] = {};
  // The code a failed dial returns has text the caller can show.
  EXPECT_EQ(
      fn<ras::RasGetErrorStringProc>("RasGetErrorStringA")(ras::kErrorNotEnoughMemory, text, sizeof text),
      0u);
#endif
}

TEST_F(RasApi32Test, ScriptedFailureArrivesWithItsErrorAndText) {
  auto p = paramsOf("Busy");
  int stored = 0;
  // Busy's password from the file comes back with stored set to 1.
  ASSERT_EQ(fn<ras::RasGetEntryDialParamsProc>("RasGetEntryDialParamsA")(nullptr, &p, &stored), 0u);
  EXPECT_EQ(stored, 1);
  EXPECT_STREQ(p.szPassword, "stored");
  ras::HRASCONN conn = 0;
  ASSERT_EQ(fn<ras::RasDialProc>("RasDialA")(nullptr, nullptr, &p, ras::kNotifierWindow, window_, &conn), 0u);
  // Busy scripts two states, so its second notice carries Error 676, kErrorLineBusy, with state 2
  // instead of a connection.
  ASSERT_TRUE(pumpUntil([&] { return notices_.size() == 2; }));
  EXPECT_EQ(notices_.back(), std::make_pair(ras::kRascsConnectDevice, ras::kErrorLineBusy));
  char text[256];
  EXPECT_EQ(fn<ras::RasGetErrorStringProc>("RasGetErrorStringA")(ras::kErrorLineBusy, text, sizeof text), 0u);
  EXPECT_STREQ(text, "The phone line is busy.");
  // A code with no text fails.
  EXPECT_NE(fn<ras::RasGetErrorStringProc>("RasGetErrorStringA")(12345, text, sizeof text), 0u);

  auto unknown = paramsOf("Nowhere");
  // A name missing from the phonebook fails before any password is read.
  EXPECT_EQ(fn<ras::RasGetEntryDialParamsProc>("RasGetEntryDialParamsA")(nullptr, &unknown, &stored),
            ras::kErrorCannotFindPhonebookEntry);
}

}  // namespace

// The control as a server: its published type library, its registration keys, its table of
// members reached by slot number, and the class factory's refusals.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../platform/com/container/type_library_printer.h"
#include "com/dispatch.h"
#include "com/error_info.h"
#include "mrm_er_msg.h"
#include "mrm_tts_x_fixture.h"

namespace mrm {
namespace {

using namespace com;
using testing::MrmTtsXTest;

std::string golden(const std::string& name) {
  return std::string(ORABEL_TEST_DATA_DIR) + "/" + name;
}

// Set ORABEL_UPDATE_GOLDEN=1 to rewrite a golden file after a deliberate change.
void expectGolden(const std::string& name, const std::string& actual) {
  if (std::getenv("ORABEL_UPDATE_GOLDEN")) std::ofstream(golden(name), std::ios::binary) << actual;
  std::ifstream file(golden(name), std::ios::binary);
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(actual, expected.str()) << name;
}

// Every key below HKEY_CLASSES_ROOT with its values, one line each, in the store's order; the
// folder of the component layer (where the standard libraries live) shows as $COM.
std::string classesBelowRoot() {
  const std::string layer = libraryPathOf(reinterpret_cast<const void*>(&SysAllocString));
  const std::string folder = layer.substr(0, layer.rfind('/'));
  std::ifstream file(registry::RegistryStore::user().file());
  std::string lines, line;
  bool below = false;
  while (std::getline(file, line)) {
    if (line.rfind("key\t", 0) == 0) below = line.rfind("key\tHKEY_CLASSES_ROOT\\", 0) == 0;
    if (!below) continue;
    for (size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "$COM");
    lines += line + "\n";
  }
  return lines;
}

TEST_F(MrmTtsXTest, TheTypeLibraryDescribesEveryMemberEventAndEnumeration) {
  // The imported standard libraries resolve once the control is registered.
  ASSERT_EQ(registerMrmTTSX("/opt/murmel/libmrmttslib.so"), S_OK);
  expectGolden("mrmttslib_describe.txt", container::describeLibrary(mrmTTSLibrary()));
}

TEST_F(MrmTtsXTest, RegistrationWritesExactlyTheControlKeysAndUnregistrationRemovesThem) {
  const std::string before = classesBelowRoot();
  ASSERT_EQ(registerMrmTTSX("/opt/murmel/libmrmttslib.so"), S_OK);
  expectGolden("mrmttslib_register.txt", classesBelowRoot());
  ASSERT_EQ(unregisterMrmTTSX(), S_OK);
  EXPECT_EQ(classesBelowRoot(), before);
}

TEST_F(MrmTtsXTest, SlotsOfTheTableReachTheirMembers) {
  auto control = createControl();
  void* table = control.get();
  int32_t value = -1;
  // Slot 12: Skip(2).
  const uintptr_t skip[] = {2, reinterpret_cast<uintptr_t>(&value)};
  EXPECT_EQ(invokeSlot(table, 12, skip), S_OK);
  EXPECT_EQ(value, kOk);
  EXPECT_EQ(calls().back(), "Mrm_TTSSkip(2)");
  // Slot 21: GetMessage.
  BSTR message = nullptr;
  const uintptr_t getMessage[] = {uintptr_t(intptr_t(kInvalidFileName)), reinterpret_cast<uintptr_t>(&message)};
  EXPECT_EQ(invokeSlot(table, 21, getMessage), S_OK);
  EXPECT_EQ(QString::fromStdString(utf8FromBstr(message)), GetErrorMessage(kInvalidFileName));
  SysFreeString(message);
  // Slot 85: put_Punctuate with any non-zero value.
  const uintptr_t punctuate[] = {uintptr_t(1)};
  EXPECT_EQ(invokeSlot(table, 85, punctuate), S_OK);
  VARIANT_BOOL on = 0;
  control->get_Punctuate(&on);
  EXPECT_EQ(on, kVariantTrue);
  // Slot 83: AboutBox, closed as a user would.
  bool shown = false;
  QTimer::singleShot(100, [&] {
    if (QWidget* about = QApplication::activeModalWidget()) {
      shown = about->windowTitle() == "About Tavrin Murmel";
      about->close();
    }
  });
  EXPECT_EQ(invokeSlot(table, 83, {}), S_OK);
  EXPECT_TRUE(shown);
}

TEST_F(MrmTtsXTest, TheFactoryRefusesBeforeCoInitializeAndOffTheGuiThread) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getMrmTTSXClassObject(CLSID_MrmTTSX, IID_IClassFactory, factory.out()), S_OK);
  void* object = nullptr;
  EXPECT_EQ(getMrmTTSXClassObject(IID_IMrmTTSX, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  CoUninitialize();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IMrmTTSX, &object), CO_E_NOTINITIALIZED);
  CoInitialize(nullptr);

  HRESULT offThread = S_OK;
  std::string description;
  std::thread([&] {
    CoInitialize(nullptr);
    offThread = factory->CreateInstance(nullptr, IID_IMrmTTSX, &object);
    description = takeErrorDescription();
    CoUninitialize();
  }).join();
  EXPECT_EQ(offThread, E_UNEXPECTED);
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(serverModule().canUnloadNow(), S_OK);
  {
    auto control = createControl();
    EXPECT_EQ(serverModule().canUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(serverModule().canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace mrm

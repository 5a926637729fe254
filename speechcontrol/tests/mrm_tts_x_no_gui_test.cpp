// The class factory in a process without a Qt GUI application: a widget cannot be made there.
#include <gtest/gtest.h>

#include "class_factory.h"
#include "com/client.h"
#include "com/error_info.h"
#include "mrm_tts_lib_typelib.h"

namespace mrm {
namespace {

using namespace com;

TEST(MrmTtsXWithoutGui, TheFactoryRefusesWithADescription) {
  CoInitialize(nullptr);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getMrmTTSXClassObject(CLSID_MrmTTSX, IID_IClassFactory, factory.out()), S_OK);
  void* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &object), E_UNEXPECTED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(takeErrorDescription(), "The speech control needs a Qt GUI application");
  CoUninitialize();
}

}  // namespace
}  // namespace mrm

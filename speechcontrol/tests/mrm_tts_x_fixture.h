// A TMrmTTSX made by its class factory on the fake bridge.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "class_factory.h"
#include "com/client.h"
#include "com/connection_point.h"
#include "control_fixture.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x.h"
#include "mrm_tts_x_support.h"

namespace mrm::testing {

class MrmTtsXTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    com::CoInitialize(nullptr);
  }
  void TearDown() override {
    com::CoUninitialize();
    ControlTest::TearDown();
  }

  static com::ComPtr<IMrmTTSX> createControl() { return createControlObject(); }

  // Connects the sink to the control's events; answers the cookie.
  static uint32_t connect(IMrmTTSX* control, RecordingSink& sink) { return adviseSink(control, sink); }
};

}  // namespace mrm::testing

// A program folder of its own, the fake engines and scripted message boxes, for
// starting and closing the whole main window as the program does. The speech
// timer stays still: a test runs the tick itself when it wants a request taken.
#pragma once

#include <forms/dialogs.h>
#include <forms/screen.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <recognition/fake_backend.h>
#include <sapi/engine.h>
#include <sapi4/fake_engine_control.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <map>
#include <memory>

#include "shell/form1.h"
#include "shell/settings_file.h"
#include "voices/tests/voice_engines_test_access.h"

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    programFolder = testmain::scratchPath("program");
    QDir().mkpath(programFolder);
    setenv("ORABEL_PROGRAM_DIR", programFolder.toLocal8Bit().constData(), 1);
    forms::setScreenPixelsForTest(QSize(1280, 1024));
    sapi4Engines.engines = {sapi4::FakeEngine{}};
    sapi4Engines.engines[0].info.modeName = "Old Voice";
    sapi4Engines.engines[0].info.speakerName = "Old";
    sapi4Engines.engines[0].info.manufacturer = "Old Maker";
    recognizers.recognizerTokens = {{"reco", "Recognizer One"}};
    recognizers.audioInputTokens = {{"mic", "Microphone One"}};
  }

  void TearDown() override {
    if (form && voicesVars(form->voices()).Voice) voicesVars(form->voices()).Voice->WaitUntilDone(60000);
    form.reset();
    forms::setScreenPixelsForTest(QSize());
    unsetenv("ORABEL_PROGRAM_DIR");
  }

  SettingsFile settings() const { return SettingsFile(); }

  void writeSettings(const std::vector<std::pair<QString, QString>>& values) {
    for (const auto& [key, value] : values) settings().write(key, value);
  }

  void writeProgramFile(const QString& name, const QByteArray& bytes = "x\r\n") {
    ASSERT_TRUE(testmain::writeAll(programFolder + "/" + name, bytes));
  }

  // Makes and loads the main window on the fake engines with this command line.
  Form1& start(const QStringList& commandLine = {}) {
    form = std::make_unique<Form1>();
    form->controls().TimerSpeech->setEnabled(false);
    form->CommandLine = commandLine;
    voicesVars(form->voices()).DSSFactory = sapi4Engines.factory();
    form->listening().setBackend(recognizers);
    form->load();
    return *form;
  }

  // The text of every message box shown so far.
  std::vector<QString> messages() const {
    std::vector<QString> texts;
    for (const auto& request : dialogs.boxRequests) texts.push_back(request.prompt);
    return texts;
  }

  QString programFolder;
  forms::ScriptedDialogs dialogs;
  sapi4::FakeEngines sapi4Engines;
  recognition::FakeBackend recognizers;
  std::unique_ptr<Form1> form;
};

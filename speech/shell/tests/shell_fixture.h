// A main window for the editing commands: no engine, the speech timer stopped, and its program
// folder in the test's scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "shell/form1.h"
#include "voices/tests/voice_engines_test_access.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testmain::scratchPath("program");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    qputenv("ORABEL_PROGRAM_DIR", folder.toUtf8());
    form = std::make_unique<Form1>();
    form->controls().TimerSpeech->setEnabled(false);
  }
  void TearDown() override {
    form.reset();
    qunsetenv("ORABEL_PROGRAM_DIR");
  }

  void writeProgramFile(const QString& name, const QByteArray& content) {
    ASSERT_TRUE(testmain::writeAll(folder + "/" + name, content));
  }

  // Editor text and caret (and selection) in one step.
  void edit(const QString& text, int caret, int selected = 0) {
    form->controls().Text1->setText(text);
    form->controls().Text1->setSelStart(caret);
    form->controls().Text1->setSelLength(selected);
  }
  QString text() const { return form->controls().Text1->text(); }
  int caret() const { return form->controls().Text1->SelStart(); }
  QString selected() const { return text().mid(caret(), form->controls().Text1->SelLength()); }

  QString folder;
  std::unique_ptr<Form1> form;
};

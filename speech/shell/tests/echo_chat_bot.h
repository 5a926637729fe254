// A chat-bot personality that answers a question naming one of its keywords with "Answer to
// <keyword>?", and anything else with "What?"; tests see from the answer what the bot was asked.
#pragma once

#include <qt_scratch_files.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "chatbot/parlo.h"

inline void loadEchoPersonality(Parlo& bot, const QStringList& keywords) {
  QByteArray phrases;
  for (const QString& keyword : keywords)
    phrases += " " + keyword.toLatin1() + "\r\nAnswer to " + keyword.toLatin1() + "\r\nSo " +
               keyword.toLatin1() + "\r\n";
  const QString path = testmain::scratchPath(QStringLiteral("echo.ia"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write("//HEAD\r\nGENDER = FEMALE\r\nLinguaCode = 410\r\n//PHRASES\r\n" + phrases +
             "//EVASIVE\r\nWhat?\r\n//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\n");
  file.close();
  bot.LoadIAFile(path);
}

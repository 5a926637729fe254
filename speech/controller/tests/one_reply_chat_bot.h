// A chat-bot personality without keyword lines, so the bot answers every question with its one
// evasive reply.
#pragma once

#include <qt_scratch_files.h>

#include <QFile>
#include <QString>

#include "parlo.h"

inline void loadOneReplyPersonality(Parlo& bot, const QString& reply) {
  const QString path = testmain::scratchPath(QStringLiteral("one reply.ia"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write("//HEAD\r\nGENDER = FEMALE\r\nLinguaCode = 410\r\n//PHRASES\r\n//EVASIVE\r\n" +
             reply.toLatin1() + "\r\n//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\n");
  file.close();
  bot.LoadIAFile(path);
}

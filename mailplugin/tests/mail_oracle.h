// Python's e-mail parser as an outside check of the wire form: runs tests/data/mail_oracle.py on
// mail files and hands back what it read, one object per file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "mail_message.h"
#include "mail_test_support.h"

namespace smtp::testing {

struct OraclePart {
  std::string type;
  std::string fileName;  // UTF-8
  std::string bytes;
  bool isBody = false;
};

struct OracleView {
  QString subject;
  std::string subjectBytes;  // what its encoded words carry, in their character sets
  QString body;              // line ends as "\n"
  std::string bodyBytes;     // the body part's bytes, in its character set
  std::string charset;       // the one the body part names, empty when none
  std::string fromBytes;     // the From value with its encoded words decoded to their bytes
  std::vector<OraclePart> parts;
  double date = 0;  // seconds since the epoch; 0 when there is none
  std::string messageId;
  std::vector<std::pair<QString, QString>> from, to, cc;  // display name and address
  std::vector<std::string> defects;
};

inline std::string fromHex(const QString& hex) {
  return QByteArray::fromHex(hex.toLatin1()).toStdString();
}

// What a script of tests/data printed, run with `args`; a failing run fails the test.
inline QByteArray runPythonScript(std::string_view script, const QStringList& args) {
  QProcess python;
  python.start("/usr/bin/python3", QStringList{QString::fromStdString(dataPath(script))} + args);
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput();
}

inline std::vector<OracleView> readWithPython(const std::vector<std::filesystem::path>& files) {
  QStringList args;
  for (const auto& f : files) args << QString::fromStdString(f.string());
  std::vector<OracleView> views;
  for (const QByteArray& line : runPythonScript("mail_oracle.py", args).split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    OracleView view;
    view.subject = o["subject"].toString();
    view.body = o["body"].toString();
    view.subjectBytes = fromHex(o["subject_hex"].toString());
    view.bodyBytes = fromHex(o["body_hex"].toString());
    view.charset = o["charset"].toString().toStdString();
    view.fromBytes = fromHex(o["from_hex"].toString());
    for (const auto& p : o["parts"].toArray()) {
      const QJsonObject part = p.toObject();
      view.parts.push_back({part["type"].toString().toStdString(), part["filename"].toString().toStdString(),
                            fromHex(part["hex"].toString()), part["is_body"].toBool()});
    }
    view.date = o["date"].toDouble();
    view.messageId = o["message_id"].toString().toStdString();
    for (const auto& d : o["defects"].toArray()) view.defects.push_back(d.toString().toStdString());
    for (auto [list, key] :
         {std::pair{&view.from, "from"}, std::pair{&view.to, "to"}, std::pair{&view.cc, "cc"}}) {
      for (const auto& a : o[key].toArray()) list->emplace_back(a[0].toString(), a[1].toString());
    }
    views.push_back(view);
  }
  EXPECT_EQ(views.size(), files.size());
  return views;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void decodeFile(TvxMessage& message, const std::filesystem::path& file) {
  (void)kFixtureMimeTypes;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  message.DecodeFromStream(text);
}

}  // namespace smtp::testing

// The decoder on mail as today's mailers write it (made by Python's e-mail package at set-up), read
// alongside Python's own parser: the same subject, body and parts, byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QProcess>

#include "mail_message.h"
#include "mail_oracle.h"
#include "mail_test_support.h"

namespace smtp {
namespace {

namespace fs = std::filesystem;

// Line ends as "\n", without the ones at the end: where a part's last line end belongs (to the part
// or to the delimiter after it) is no matter here.
std::string normalized(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<fs::path> makeFixtures(const fs::path& folder) {
  QProcess python;
  python.start("/usr/bin/python3", {QString::fromStdString(testing::dataPath("make_decoder_fixtures.py")),
                                    QString::fromStdString(folder.string())});
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<fs::path> files;
  std::istringstream out(python.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(out, line);) files.emplace_back(line);
  return files;
}

void decodeFile(TvxMessage& message, const fs::path& file) {
  (void)testing::kFixtureMimeTypes;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  message.DecodeFromStream(text);
}

// What the decoder makes of one file, against Python's reading of it.
void expectReadAsPythonDoes(const fs::path& file, const testing::OracleView& python) {
  SCOPED_TRACE(file.filename().string());
  EXPECT_TRUE(python.defects.empty()) << python.defects.front();
  TvxMessage message;
  decodeFile(message, file);

  EXPECT_EQ(message.Subject(), python.subjectBytes);
  ASSERT_EQ(python.from.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(message.Sender().Name()), python.from[0].first);
  EXPECT_EQ(QString::fromStdString(message.Sender().Address()), python.from[0].second);
  std::string body;
  for (const std::string& line : message.Body()) body += line + "\n";
  EXPECT_EQ(normalized(body), normalized(python.bodyBytes));

  std::vector<testing::OraclePart> parts;
  for (const auto& part : python.parts) {
    if (!part.isBody) parts.push_back(part);
  }
  const TvxAttList& attachments = message.Attachments();
  ASSERT_EQ(attachments.Count(), int(parts.size()));
  for (int k = 0; k < attachments.Count(); ++k) {
    const TvxAttItem& ours = attachments.Items(k);
    SCOPED_TRACE("part " + std::to_string(k) + " " + ours.FileName());
    EXPECT_EQ(ours.ContentType(), parts[k].type);
    if (!parts[k].fileName.empty()) {
      EXPECT_EQ(ours.FileName(), parts[k].fileName);
    }
    if (parts[k].type.starts_with("text/")) {
      EXPECT_EQ(normalized(ours.Data()), normalized(parts[k].bytes));
    } else {
      EXPECT_EQ(ours.Data(), parts[k].bytes);
    }
  }
}

TEST(MessageDecoder, ReadsTodaysMailAsPythonDoes) {
  const std::vector<fs::path> files = makeFixtures(testmain::scratch("received"));
  ASSERT_GE(files.size(), 7u);
  const std::vector<testing::OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) expectReadAsPythonDoes(files[i], views[i]);
}

}  // namespace
}  // namespace smtp

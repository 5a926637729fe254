// A member linked to an http:// URL: the host downloads it into a cache file, and a download that
// cannot be kept whole (more than 2 GB, a full temporary folder) leaves the member without a copy;
// one the server broke off leaves what came, and both say why.
#include <file_size_limit.h>
#include <gtest/gtest.h>
#include <local_http_server.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/modlet_member_host.h"

namespace {

std::vector<uint8_t> movieBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7);
  return bytes;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModletMemberDownload, OnlyADownloadNotGivenUpOnGivesTheMemberACopy) {
  testmain::LocalHttpServer server;
  const std::vector<uint8_t> movie = movieBytes(64 << 10);
  server.serve("/movie.mov", movie);
  server.serve("/huge.mov", movie);
  server.announce("/huge.mov", 3ull << 30);  // more than a download may keep
  server.serve("/cut.mov", movie);
  server.announce("/cut.mov", movie.size() * 2);  // ends halfway
  struct Case {
    const char* what;
    const char* path;
    uint64_t fileSizeLimit;  // 0: none; else the temporary folder is full past this many bytes
    bool copied;
    std::string problem;  // what the download's problem starts with
    uint32_t total;       // of a copy
  };
  const uint32_t size = uint32_t(movie.size());
  const Case cases[] = {
      {"an ordinary movie", "/movie.mov", 0, true, "", size},
      {"a server announcing 3 GB", "/huge.mov", 0, false, "the server announces more than 2 GB", 0},
      {"a full temporary folder", "/movie.mov", 4096, false, "the temporary folder is full", 0},
      {"a server breaking off", "/cut.mov", 0, true, "the transfer broke off", 2 * size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::MemberSite site;
    {
      std::optional<testmain::FileSizeLimit> full;
      if (c.fileSizeLimit) full.emplace(c.fileSizeLimit);
      site.linkFile(server.url(c.path));
    }
    EXPECT_EQ(site.fileName(), server.url(c.path));
    EXPECT_EQ(!site.localPath().empty(), c.copied);
    EXPECT_EQ(site.downloadProblem().substr(0, c.problem.size()), c.problem);
    EXPECT_EQ(site.downloadProblem().empty(), c.problem.empty());
    if (c.copied) {
      EXPECT_EQ(fileBytes(site.localPath()), movie);
      EXPECT_EQ(site.receivedBytes(), movie.size());
      EXPECT_EQ(site.totalBytes(), c.total);
    }
  }
}

}  // namespace

// A member linked to an http:// URL: the host downloads it into a cache file, and a download that
// cannot be kept whole (more than 2 GB, a full temporary folder) leaves the member without a copy.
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

TEST(ModletMemberDownload, OnlyADownloadKeptWholeGivesTheMemberACopy) {
  testmain::LocalHttpServer server;
  const std::vector<uint8_t> movie = movieBytes(64 << 10);
  server.serve("/movie.mov", movie);
  server.serve("/huge.mov", movie);
  server.announce("/huge.mov", 3ull << 30);  // more than a download may keep
  struct Case {
    const char* what;
    const char* path;
    uint64_t fileSizeLimit;  // 0: none; else the temporary folder is full past this many bytes
    bool copied;
  };
  const Case cases[] = {
      {"an ordinary movie", "/movie.mov", 0, true},
      {"a server announcing 3 GB", "/huge.mov", 0, false},
      {"a full temporary folder", "/movie.mov", 4096, false},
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
    if (c.copied) {
      EXPECT_EQ(fileBytes(site.localPath()), movie);
      EXPECT_EQ(site.receivedBytes(), movie.size());
      EXPECT_EQ(site.totalBytes(), movie.size());
    }
  }
}

}  // namespace

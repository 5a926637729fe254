// The host's side of a media member: the site the member's asset reports to, the member's linked
// file with its download, and recording stand-ins for the classes the host supplies around a
// member (the sprite actor until the plug-in offers one, and the member editor).
//
//   MemberSite        change flags (get/set), media-box-changed count, the member's cast library
//                     and member numbers, and the media file: set/name/local path/streaming,
//                     the value of slot 7, a download object.
//                     Local files are complete at once; http:// URLs are read start to end into
//                     a temporary cache file, one read buffer at a time.
//   RecordingActors   answers create-instance of an actor class with actors that keep the
//                     notices they get.
//   RecordingEditors  member editors that record their two calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/modlet_member_abi.h"

namespace host {

class ModletHost;

class MemberSite {
 public:
  MemberSite();
  ~MemberSite();
  MemberSite(const MemberSite&) = delete;
  MemberSite& operator=(const MemberSite&) = delete;

  // What the asset's SetAssetSite is given (answers the asset site and media file interfaces).
  modlet::Object* object();

  std::uint32_t changeFlags() const;
  void setChangeFlags(std::uint32_t flags);
  int mediaBoxChanges() const;

  // The linked file: a path or an http:// URL (downloaded at once into the cache).
  void linkFile(const std::string& nameOrUrl);
  const std::string& fileName() const;
  const std::string& localPath() const;  // the file itself, or the download's cache file
  // Why the last download failed or broke off; empty when it came whole.
  const std::string& downloadProblem() const;
  // Ends the download in progress (of any site) as failed; from any thread or a signal handler.
  static void cancelDownloads();
  bool streaming() const;
  void setStreaming(bool on);
  std::int32_t reloadValue() const;  // the last value given to slot 7
  std::uint32_t totalBytes() const;
  std::uint32_t receivedBytes() const;
  // Pretends the download stands at these counts (tests of partial and over-long downloads).
  void setDownloadCounts(std::uint32_t total, std::uint32_t received);
  // The numbers the site's member reference gives (member 1 of cast library 1 until set).
  void setMemberNumbers(std::int32_t castLib, std::int32_t member);
  // References the plug-in holds on the site, the media file and download objects.
  int references() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// One recorded notice.
struct ActorNotice {
  std::uint32_t code;
  std::uintptr_t argument;
};
struct RecordedActor {
  std::vector<ActorNotice> notices;
  int references = 1;
};

class RecordingActors {
 public:
  // Answers create-instance of `actorClass` on `host` from now on.
  RecordingActors(ModletHost& host, const modlet::Guid& actorClass);
  ~RecordingActors();
  // Every actor made so far, in order (records outlive the actors).
  const std::vector<std::shared_ptr<RecordedActor>>& actors() const { return actors_; }

 private:
  ModletHost& host_;
  modlet::Guid actorClass_;
  std::vector<std::shared_ptr<RecordedActor>> actors_;
};

class RecordingEditors {
 public:
  explicit RecordingEditors(ModletHost& host);
  ~RecordingEditors();
  // "open" and "close", in the order they came; an open can be made to fail.
  const std::vector<std::string>& calls() const { return calls_; }
  void failOpen(modlet::Result result) { openResult_ = result; }
  int live() const { return live_; }

 private:
  ModletHost& host_;
  std::vector<std::string> calls_;
  modlet::Result openResult_ = modlet::kOk;
  int live_ = 0;
};

}  // namespace host

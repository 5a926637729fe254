#include "media_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace host {

namespace {
// As the plug-in's own downloads: no URL fills the temporary folder with more than this.
constexpr qint64 kMostBytes = qint64(2) << 30;
// What Qt may hold of the reply before it is written to the cache file: a fast server waits.
constexpr qint64 kReplyBufferBytes = qint64(4) << 20;
constexpr int kCancelCheckMs = 100;
// A server that sends less than this while the silence limit runs has stalled: a trickle of a
// byte every few seconds would otherwise be waited on without end.
constexpr qint64 kLeastBytesPerWait = 1024;

// Each cancel moves it on; a download in progress ends when it moved since its start.
std::atomic<unsigned> cancelGeneration{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "cancelAll is called from signal handlers");
}  // namespace

void MediaDownload::cancelAll() {
  cancelGeneration.fetch_add(1);
}

void MediaDownload::fail(std::string why) {
  if (failed_) return;
  failed_ = true;
  problem_ = std::move(why);
}

std::unique_ptr<MediaDownload> MediaDownload::fetch(const std::string& url,
                                                    std::chrono::milliseconds mostSilence) {
  const unsigned generation = cancelGeneration.load();
  std::unique_ptr<MediaDownload> download(new MediaDownload);
  QTemporaryFile cache(QDir::tempPath() + "/modlet-download-XXXXXX");
  cache.setAutoRemove(false);
  if (!cache.open()) {
    download->fail("the temporary folder takes no file");
    return download;
  }
  download->cachePath_ = cache.fileName().toStdString();

  // The network runs on Qt's event loop, which needs an application object.
  static int argc = 1;
  static char name[] = "modlet_host";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
  reply->setReadBufferSize(kReplyBufferBytes);
  QEventLoop loop;
  const auto stop = [&](std::string why) {
    download->fail(std::move(why));
    reply->abort();
  };
  // What cannot be kept whole (too large, a full temporary folder) ends the download as failed.
  auto keep = [&]() -> qint64 {
    if (download->failed_) return 0;
    const QByteArray bytes = reply->readAll();
    if (cache.size() + bytes.size() > kMostBytes)
      stop("the movie is larger than 2 GB");
    else if (cache.write(bytes) != bytes.size())
      stop("the temporary folder is full");
    return bytes.size();
  };
  QTimer silence;
  silence.setSingleShot(true);
  qint64 sentThisWait = 0;  // since the silence limit last started
  QElapsedTimer sinceLastBytes;
  const auto waitAgain = [&] {
    sentThisWait = 0;
    sinceLastBytes.start();
    silence.start(mostSilence);
  };
  QObject::connect(&silence, &QTimer::timeout, [&] {
    const std::string seconds = std::to_string(mostSilence.count() / 1000) + " s";
    // A few bytes at the start of a wait and then none is a silence as long as the wait.
    const bool silent = sentThisWait == 0 || sinceLastBytes.elapsed() >= mostSilence.count() * 9 / 10;
    stop(silent ? "the server sent nothing for " + seconds
                : "the server sent only " + std::to_string(sentThisWait) + " bytes in " + seconds);
  });
  waitAgain();
  QObject::connect(reply, &QNetworkReply::readyRead, [&] {
    const qint64 kept = keep();
    if (kept > 0) sinceLastBytes.start();
    sentThisWait += kept;
    if (sentThisWait >= kLeastBytesPerWait) waitAgain();
  });
  // A server that announces more than may be kept is not waited on.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
    waitAgain();
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMostBytes)
      stop("the server announces more than 2 GB");
  });
  QTimer cancelCheck;
  QObject::connect(&cancelCheck, &QTimer::timeout, [&] {
    if (cancelGeneration.load() != generation) stop("the download was cancelled");
  });
  cancelCheck.start(kCancelCheckMs);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  silence.stop();
  cancelCheck.stop();
  keep();
  if (!cache.flush()) download->fail("the temporary folder is full");
  // A transfer that broke off keeps what came, and says why.
  if (reply->error() != QNetworkReply::NoError && download->problem_.empty())
    download->problem_ = reply->errorString().toStdString();
  const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  download->received_ = std::uint32_t(cache.size());
  download->total_ = reply->error() == QNetworkReply::NoError && announced <= 0
                         ? download->received_
                         : std::uint32_t(std::min<qint64>(announced, UINT32_MAX));
  delete reply;
  return download;
}

MediaDownload::~MediaDownload() {
  if (!cachePath_.empty()) std::remove(cachePath_.c_str());
}

}  // namespace host

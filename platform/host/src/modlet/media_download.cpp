#include "media_download.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {

namespace {
constexpr int kGiveUpAfterMs = 30000;
// As the plug-in's own downloads: no URL fills the temporary folder with more than this.
constexpr qint64 kMostBytes = qint64(2) << 30;
}  // namespace

std::unique_ptr<MediaDownload> MediaDownload::fetch(const std::string& url) {
  std::unique_ptr<MediaDownload> download(new MediaDownload);
  QTemporaryFile cache(QDir::tempPath() + "/modlet-download-XXXXXX");
  cache.setAutoRemove(false);
  if (!cache.open()) return download;
  download->cachePath_ = cache.fileName().toStdString();

  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
  QEventLoop loop;
  // What cannot be kept whole (too large, a full temporary folder) ends the download as failed.
  auto keep = [&] {
    if (download->failed_) return;
    const QByteArray bytes = reply->readAll();
    download->failed_ = cache.size() + bytes.size() > kMostBytes || cache.write(bytes) != bytes.size();
    if (download->failed_) reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, keep);
  // A server that announces more than may be kept is not waited on.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() <= kMostBytes) return;
    download->failed_ = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A server that stops answering ends the download with what came.
  QTimer::singleShot(kGiveUpAfterMs, reply, &QNetworkReply::abort);
  if (!reply->isFinished()) loop.exec();
  keep();
  if (!cache.flush()) download->failed_ = true;
  const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  download->received_ = std::uint32_t(cache.size());
  download->total_ = reply->error() == QNetworkReply::NoError && announced <= 0
                         ? download->received_
                         : std::uint32_t(std::min<qint64>(announced, UINT32_MAX));
  reply->deleteLater();
  return download;
}

MediaDownload::~MediaDownload() {
  if (!cachePath_.empty()) std::remove(cachePath_.c_str());
}

}  // namespace host

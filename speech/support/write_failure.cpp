#include "support/write_failure.h"

#include <cerrno>
#include <cstring>

#include "support/multi_lang.h"

QString writeFailureReason(int error) {
  const char* reason = nullptr;
  switch (error) {
    case EACCES:
    case EPERM:
      reason = MultiLang::Translatable("Permission denied.");
      break;
    case ENOSPC:
    case EDQUOT:
      reason = MultiLang::Translatable("The disk is full.");
      break;
    case EFBIG:
      reason = MultiLang::Translatable("The file would be larger than the disk or the system allows.");
      break;
    case EROFS:
      reason = MultiLang::Translatable("The disk is read-only.");
      break;
    case ENOENT:
    case ENOTDIR:
      reason = MultiLang::Translatable("Its folder does not exist.");
      break;
    case ELOOP:
      reason = MultiLang::Translatable("Its links go round in a circle.");
      break;
    case EISDIR:
      reason = MultiLang::Translatable("It is a folder.");
      break;
    default:
      // Rare enough to be told in the system's own words.
      return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(".");
  }
  return MultiLang::TranslateText(QString::fromUtf8(reason));
}

QString writeFailureMessage(const QString& path, int error) {
  const QString reason = writeFailureReason(error);
  return path + QStringLiteral(" ") + MultiLang::TranslateText(QStringLiteral("could not be written.")) +
         (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason);
}

/*
 * Turns the errno of a failed write into a sentence the user can read, and builds the full message
 * around it. A table pairs each known errno with a translatable sentence, and several errnos share
 * one sentence, such as EACCES and EPERM. writeFailureReason searches that table and otherwise
 * falls back to the system's text, while writeFailureMessage puts the path first and the reason
 * last.
 */
#include "support/write_failure.h"

#include <cerrno>
#include <cstring>

#include "support/multi_lang.h"

namespace {

// clang-format off
const struct {
  int error;
  const char* reason;
} kReasons[] = {
  {EACCES,  MultiLang::Translatable("Permission denied.")},
  {EPERM,   MultiLang::Translatable("Permission denied.")},
  {ENOSPC,  MultiLang::Translatable("The disk is full.")},
  {EDQUOT,  MultiLang::Translatable("The disk is full.")},
  {EFBIG,   MultiLang::Translatable("The file would be larger than the disk or the system allows.")},
  {EROFS,   MultiLang::Translatable("The disk is read-only.")},
  {ENOENT,  MultiLang::Translatable("Its folder does not exist.")},
  {ENOTDIR, MultiLang::Translatable("Its folder does not exist.")},
  {ELOOP,   MultiLang::Translatable("Its links go round in a circle.")},
  {EISDIR,  MultiLang::Translatable("It is a folder.")},
};
// clang-format on

}  // namespace

QString writeFailureReason(int error) {
  // A linear search where the first match wins; the sentence is translated at call time, so EDQUOT
  // gives the translated "The disk is full."
  for (const auto& known : kReasons)
    if (known.error == error) return MultiLang::TranslateText(QString::fromUtf8(known.reason));
  // Rare enough to be told in the system's own words.
  return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(".");
}

// An error of 0 gives an empty reason, so the message ends at "could not be written." with no
// trailing space.
QString writeFailureMessage(const QString& path, int error) {
  const QString reason = writeFailureReason(error);
  return path + QStringLiteral(" ") + MultiLang::TranslateText(QStringLiteral("could not be written.")) +
         (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason);
}

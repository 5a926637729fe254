/*
 * Each function wraps one build-configuration macro in a QString, so callers get the configured
 * credit and addresses.
 */
#include "dialogs/about_config.h"

namespace AboutConfig {

QString AuthorName() {
  return QStringLiteral(ORABEL_AUTHOR_NAME);
}

QString AuthorEmail() {
  return QStringLiteral(ORABEL_AUTHOR_EMAIL);
}

QString AuthorWeb() {
  return QStringLiteral(ORABEL_AUTHOR_WEB);
}

QString DonationPage() {
  return QStringLiteral(ORABEL_DONATION_URL);
}

}  // namespace AboutConfig

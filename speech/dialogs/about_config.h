// Who the program credits and where its links lead: values of the build configuration
// (ORABEL_AUTHOR_NAME, ORABEL_AUTHOR_EMAIL, ORABEL_AUTHOR_WEB, ORABEL_DONATION_URL).
#pragma once

#include <QString>

namespace AboutConfig {

QString AuthorName();
QString AuthorEmail();
QString AuthorWeb();
QString DonationPage();

}  // namespace AboutConfig

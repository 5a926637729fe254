// TAboutForm: the control library's borderless About window: a picture that closes the window
// when clicked, a support line and two links to the maker's site (MRMTTS_MAKER_ADDRESS).
#pragma once

#include <QDialog>
#include <QLabel>

#include "mrm_url.h"

namespace mrm {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  QLabel* Image1() const { return image_; }
  QLabel* Label1() const { return label_; }
  TMrmURL* siteLink() const { return siteLink_; }
  TMrmURL* newsGroupsLink() const { return newsGroupsLink_; }

  static constexpr int kClientWidth = 494;
  static constexpr int kClientHeight = 339;

 private:
  TMrmURL* makeLink(int left, int top, const QString& address);

  QLabel* image_;
  QLabel* label_;
  TMrmURL* siteLink_;
  TMrmURL* newsGroupsLink_;
};

// The maker's web site, the address both links start from.
QString makerAddress();

}  // namespace mrm

// The small modal window in which the user edits one mail address: a display name and an address.
#pragma once

#include <QDialog>

#include "mail_address.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace smtp {

class TMailAddressDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TMailAddressDlg(QWidget* parent = nullptr);

  // Takes a copy of the address and shows its fields.
  void SetAddress(const TvxMailAddress& address);
  // The edited copy; it holds the boxes' texts once OK was pressed.
  const TvxMailAddress& WorkingCopy() const { return workingCopy_; }

  QLineEdit* NameEdit = nullptr;
  QLineEdit* AddressEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  void OKButtonClick();

  TvxMailAddress workingCopy_;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
};

}  // namespace smtp

/*
 * A modal dialog for editing a mail address's name and address. SetAddress copies the address into
 * a private working copy and fills the two fields; OK writes the fields back into that copy and
 * then accepts. TvxMailAddress::Edit runs the dialog and copies the working copy back only when it
 * was accepted, so Cancel, Esc or closing the window leaves the original untouched.
 */
#include "address_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <core/text_codec.h>

#include "mail_text.h"

namespace smtp {

namespace {
// Cuts the text to kMaxFieldLength UTF-16 units before the ANSI conversion, so a longer entry is
// truncated without complaint.
std::string fieldText(const QLineEdit* edit) {
  return core::toAnsi(edit->text().left(static_cast<qsizetype>(kMaxFieldLength)));
}
}  // namespace

TMailAddressDlg::TMailAddressDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Address");
  setFixedSize(240, 124);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 225, 73);

  Label2 = new QLabel("Name", this);
  Label2->move(24, 24);
  Label2->adjustSize();
  NameEdit = new QLineEdit(this);
  NameEdit->setGeometry(64, 16, 161, 21);

  Label1 = new QLabel("Address", this);
  Label1->move(16, 56);
  Label1->adjustSize();
  AddressEdit = new QLineEdit(this);
  AddressEdit->setGeometry(64, 48, 161, 21);

  OKButton = new QPushButton("OK", this);
  OKButton->setGeometry(64, 88, 75, 25);
  OKButton->setDefault(true);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setGeometry(152, 88, 75, 25);

  setTabOrder(NameEdit, AddressEdit);
  setTabOrder(AddressEdit, OKButton);
  setTabOrder(OKButton, CancelButton);

  // OKButtonClick must run before accept(), so that the working copy already holds the edited
  // fields when exec() returns to Edit.
  connect(OKButton, &QPushButton::clicked, this, [this] {
    OKButtonClick();
    accept();
  });
  // Esc and closing the window reject the dialog as the Cancel button does.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TMailAddressDlg::SetAddress(const TvxMailAddress& address) {
  workingCopy_.Assign(address);
  NameEdit->setText(core::fromAnsi(workingCopy_.Name()));
  AddressEdit->setText(core::fromAnsi(workingCopy_.Address()));
}

void TMailAddressDlg::OKButtonClick() {
  workingCopy_.SetName(fieldText(NameEdit));
  workingCopy_.SetAddress(fieldText(AddressEdit));
}

// Returns false and leaves this address as it was unless OK closed the dialog.
bool TvxMailAddress::Edit() {
  TMailAddressDlg dialog;
  dialog.SetAddress(*this);
  if (dialog.exec() != QDialog::Accepted) return false;
  Assign(dialog.WorkingCopy());
  return true;
}

}  // namespace smtp

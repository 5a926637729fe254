// The donation window: a short request for support and a button that opens the configured
// donation page in the browser (the window stays open); Cancel or Escape closes it.
#pragma once

#include <forms/form.h>

class FormDonations : public forms::Form {
 public:
  FormDonations();

  forms::TextBox& Text1;
  forms::Frame& Frame1;
  forms::CommandButton& CommandCancel;
  forms::CommandButton& CommandPayPal;
  forms::PictureBox& Image3;
  forms::PictureBox& Image1;

 protected:
  void Form_Load() override;

 private:
  void CommandCancel_Click();
  void CommandPayPal_Click();
};

// `Resizer`: makes a form's layout follow the form's size.
//
// The first ResizeControls records the place and size of every control of the form; every later
// call scales each recorded control by the ratio of the form's present client size to the size at
// recording time, always from the recorded values so that resizing never drifts. A control's Tag
// beginning with "@" picks the measures that scale: L, T, W, H (X1, Y1, X2, Y2 for a line).
// With MinSizeLimit on, the form is kept at least as large as it was when the limit was set.
#pragma once

#include <cstdint>
#include <vector>

namespace forms {
class Control;
class Form;
}  // namespace forms

class Resizer {
 public:
  // `parent` is the form the control sits on.
  explicit Resizer(forms::Form& parent);

  void setMinSizeLimit(bool on);
  forms::Form* SourceForm() const { return source_; }
  void setSourceForm(forms::Form* New_SourceForm) { source_ = New_SourceForm; }
  void ReInitialise();
  void SizeFormToScreen(uint8_t Percent);
  void ResizeControls();

 private:
  struct Record {
    forms::Control* control;
    int measures[4];  // Left, Top, Width, Height; X1, Y1, X2, Y2 for a line
  };
  void RecordControlLayout();

  forms::Form& parent_;
  forms::Form* source_ = nullptr;
  bool firstRun_ = true;
  int referenceWidth_ = 0;
  int referenceHeight_ = 0;
  std::vector<Record> records_;
  bool minSizeOn_ = false;
  int minHeight_ = 0;
  int minWidth_ = 0;
};

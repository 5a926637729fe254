/*
 * Makes a form's controls follow the form's size. RecordControlLayout stores each control's place
 * and size, together with the size the form had at that moment. ResizeControls multiplies those
 * stored values by the ratio of the present size to that reference. Its first call records instead
 * of scaling and takes the parent form as source. ReInitialise and SizeFormToScreen can record
 * again later. With the minimum-size limit on, each ResizeControls grows the form back to the
 * outer size taken when the limit was set.
 */
#include "editor/resizer.h"

#include <forms/form.h>
#include <forms/screen.h>
#include <cmath>
#include <unordered_set>

namespace {

int rounded(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// Which recorded measures a tag lets scale, in the order left, top, width, height (X1, Y1, X2, Y2
// for a line).
struct Scaled {
  bool measure[4] = {true, true, true, true};
};

// "@" followed by any of L, T, W, H picks those measures; anything else scales all four.
Scaled scaledMeasures(const QString& tag) {
  Scaled s;
  QString upper = tag.toUpper();
  if (!upper.startsWith(u'@')) return s;
  const char letters[4] = {'L', 'T', 'W', 'H'};
  // Uppercasing makes "@wh" pick width and height; other characters such as the comma in "@L,T"
  // are ignored, and a lone "@" scales nothing.
  for (int i = 0; i < 4; ++i) s.measure[i] = upper.contains(QLatin1Char(letters[i]));
  return s;
}

}  // namespace

Resizer::Resizer(forms::Form& parent) : parent_(parent) {}

// The limit is the form's outer size at this call, taken whether the limit is switched on or off.
void Resizer::setMinSizeLimit(bool on) {
  minSizeOn_ = on;
  minHeight_ = parent_.height();
  minWidth_ = parent_.width();
}

// Does nothing until a source form is set; afterwards it records again, so the present size
// becomes the new reference.
void Resizer::ReInitialise() {
  if (source_) RecordControlLayout();
}

void Resizer::RecordControlLayout() {
  forms::Form& form = *source_;
  // An MDI parent's outer width and height are the reference; any other form uses its scale width
  // and height.
  if (form.isMdiParent()) {
    referenceWidth_ = form.width();
    referenceHeight_ = form.height();
  } else {
    referenceWidth_ = form.scaleWidth();
    referenceHeight_ = form.scaleHeight();
  }
  // Recording replaces every old record, in the form's control order at this time.
  records_.clear();
  for (int i = 0; i < form.controlCount(); ++i) {
    forms::Control& c = form.control(i);
    Record r{&c, {0, 0, 0, 0}};
    if (auto* line = dynamic_cast<forms::Line*>(&c)) {
      r.measures[0] = line->x1();
      r.measures[1] = line->y1();
      r.measures[2] = line->x2();
      r.measures[3] = line->y2();
    } else if (auto g = c.geometry()) {
      // Controls without a place (menu items, timers) keep zeros.
      r.measures[0] = g->left;
      r.measures[1] = g->top;
      r.measures[2] = g->width;
      r.measures[3] = g->height;
    }
    records_.push_back(r);
  }
  // From now on ResizeControls scales instead of recording.
  firstRun_ = false;
}

void Resizer::ResizeControls() {
  // On the first call the parent becomes the source, even if setSourceForm named another form
  // before.
  if (firstRun_) source_ = &parent_;
  if (!source_) return;
  forms::Form& form = *source_;
  // A minimised form has no size to follow, so nothing is enforced or scaled.
  if (form.windowState() == forms::WindowState::Minimized) return;

  // The minimum is enforced only while the screen is at least that large, so on a smaller screen
  // the form may shrink.
  if (minSizeOn_ && forms::screenHeightTwips() >= minHeight_ && forms::screenWidthTwips() >= minWidth_) {
    if (form.height() < minHeight_) {
      form.setEnabled(false);
      form.setHeight(minHeight_);
      form.setEnabled(true);
    }
    if (form.width() < minWidth_) {
      form.setEnabled(false);
      form.setWidth(minWidth_);
      form.setEnabled(true);
    }
  }

  if (form.controlCount() == 0) return;
  if (form.windowState() == forms::WindowState::Minimized) return;
  // The first call only records, so controls keep their places at the size the form has then.
  if (firstRun_) {
    RecordControlLayout();
    return;
  }
  // A layout recorded without a client area has nothing to scale against: leave it.
  if (referenceWidth_ <= 0 || referenceHeight_ <= 0) return;

  form.setUpdatesEnabled(false);
  // Example: recorded at 6000 by 4500, now 9000 by 9000: widthRatio 1.5 and heightRatio 2, so a
  // control at 1500, 750, 3000, 600 moves to 2250, 1500, 4500, 1200.
  const double heightRatio = static_cast<double>(form.scaleHeight()) / referenceHeight_;
  const double widthRatio = static_cast<double>(form.scaleWidth()) / referenceWidth_;
  // Left and width, or X1 and X2, follow the width; top and height, or Y1 and Y2, follow the
  // height.
  const double ratio[4] = {widthRatio, heightRatio, widthRatio, heightRatio};
  // A member of a control array unloaded since recording is gone: skip its record.
  std::unordered_set<const forms::Control*> live;
  for (int i = 0; i < form.controlCount(); ++i) live.insert(&form.control(i));
  for (const Record& r : records_) {
    if (!live.count(r.control)) continue;
    Scaled s = scaledMeasures(r.control->tag());
    int value[4];
    // Values always come from the records, not from the present geometry, so rounding never
    // accumulates over many resizes.
    for (int i = 0; i < 4; ++i) value[i] = rounded(r.measures[i] * ratio[i]);
    if (auto* line = dynamic_cast<forms::Line*>(r.control)) {
      if (s.measure[0]) line->setX1(value[0]);
      if (s.measure[1]) line->setY1(value[1]);
      if (s.measure[2]) line->setX2(value[2]);
      if (s.measure[3]) line->setY2(value[3]);
      continue;
    }
    // A control without a place refuses each step; the others go on.
    if (s.measure[0]) r.control->setLeft(value[0]);
    if (s.measure[1]) r.control->setTop(value[1]);
    if (s.measure[2]) r.control->setWidth(value[2]);
    if (s.measure[3]) r.control->setHeight(value[3]);
  }
  form.setUpdatesEnabled(true);
}

// Sizes the form to Percent of the screen in each direction, centres it and rescales the controls.
// Example: 75 on a 15000 by 12000 twip screen gives 11250 by 9000 at left 1875, top 1500.
void Resizer::SizeFormToScreen(uint8_t Percent) {
  // Before the first ResizeControls a source exists only if setSourceForm was called.
  if (!source_) return;
  // Recording first makes the present layout the reference, so the ResizeControls below scales
  // rather than only records.
  if (firstRun_) RecordControlLayout();
  forms::Form& form = *source_;
  const int screenHeight = forms::screenHeightTwips();
  const int screenWidth = forms::screenWidthTwips();
  const int h = static_cast<int>(Percent / 100.0 * screenHeight);
  const int w = static_cast<int>(Percent / 100.0 * screenWidth);
  form.setTop((screenHeight - h) / 2.0);
  form.setLeft((screenWidth - w) / 2.0);
  form.setHeight(h);
  form.setWidth(w);
  ResizeControls();
}

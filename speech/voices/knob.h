// One vertical slider of the volume, speed and pitch controls, as the main window and the
// quoted-text dialog show it: a frame holding a knob picture that moves along a narrow track, a
// dotted focus mark, a few decorative lines and a drag timer. The owner gives the slider its
// meaning through the callbacks; the knob keeps only its place.
#pragma once

#include <forms/form.h>

#include <QObject>
#include <functional>

namespace voices {

class Knob : public QObject {
 public:
  // Makes Frame<name>, ShapeSel<name>, Image<name>Back, Picture<name>Button, Timer<name> and three
  // lines of the array LineaGrafica (from lineIndex) on the form; `place` is the frame's place.
  Knob(forms::Form& form, const QString& name, const forms::TwipsRect& place, int lineIndex);

  forms::Frame* frame = nullptr;
  forms::PictureBox* button = nullptr;     // the knob
  forms::PictureBox* back = nullptr;       // the track
  forms::PictureBox* selection = nullptr;  // the focus mark
  forms::Timer* timer = nullptr;           // runs while the knob is dragged

  // The knob's top in twips inside the frame, kept exactly: the values come from it.
  double top() const { return top_; }
  void setTop(double top);
  static double trackTop();

  // The steps of a drag; y is the pointer's place relative to the knob, in twips.
  void mouseDown(double y);
  void mouseMove(double y, bool leftButtonOnly);
  void mouseUp();
  void timerTick();

  // After a key change: the focus leaves the knob and comes back, and the frame shows `text` until
  // the knob really loses the focus.
  void showValue(const QString& text);
  void gotFocus();
  void lostFocus();

  std::function<void(int& keyCode, int& shift)> onKeyDown;
  std::function<void()> onDblClick;
  std::function<void()> onDragged;          // a drag tick moved the knob
  std::function<QString()> restingCaption;  // the frame's caption while the knob has no focus

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double top_ = 0;
  double dragStartY_ = 0;
  double dragY_ = 0;
  double seenY_ = 0;  // the pointer place the drag timer handled last
};

}  // namespace voices

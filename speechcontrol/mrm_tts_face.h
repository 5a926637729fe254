// The control's face: six 93x103 8-bit mouth pictures and a 24x24 idle icon, drawn in code, each
// shown transparently with its own bottom-left pixel's colour as the transparent colour.
#pragma once

#include <QImage>
#include <QLabel>
#include <array>

namespace mrm {

class TMrmTTSFace : public QLabel {
 public:
  static constexpr int kFaceWidth = 93;
  static constexpr int kFaceHeight = 103;
  static constexpr int kIconSize = 24;
  static constexpr int kFaceCount = 6;
  static constexpr int kIdleIcon = -1;
  static constexpr int kNothing = -2;

  explicit TMrmTTSFace(QWidget* parent);

  const QImage& faceBitmap(int index) const { return faces_[size_t(index)]; }
  static QImage idleIcon();

  void showFace(int index);
  void showIdleIcon();
  // What the picture shows (a face number, kIdleIcon or kNothing) and how often it was assigned.
  int shownPicture() const { return shown_; }
  int assignments() const { return assignments_; }

 protected:
  // The picture as it is: the face takes no clicks, yet is not drawn greyed.
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(const QImage& picture, int what);

  std::array<QImage, kFaceCount> faces_;
  int shown_ = kNothing;
  int assignments_ = 0;
};

}  // namespace mrm

// The demo host's stage in a window: shows the stage window's pixels as they are after each frame,
// and turns the window's mouse into host mouse events (presses, double clicks, releases - outside
// the stage for a left release there -, moves, enter and leave), each with the stage point and the
// buttons then down.
#pragma once

#include <QWidget>

#include <functional>

#include "host/sprite_score.h"
#include "host/sprite_stage.h"

namespace host {

class StageView : public QWidget {
 public:
  explicit StageView(const SpriteStage& stage, QWidget* parent = nullptr);

  using MouseHandler = std::function<void(const ScoreMouse& event)>;
  void setMouseHandler(MouseHandler handler) { mouseHandler_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void send(std::int32_t kind, QPoint at, Qt::MouseButtons buttons);

  const SpriteStage& stage_;
  MouseHandler mouseHandler_;
};

}  // namespace host

// The demo host's stage in a window: shows the stage window's pixels as they are after each frame.
#pragma once

#include <QWidget>

#include "host/sprite_stage.h"

namespace host {

class StageView : public QWidget {
 public:
  explicit StageView(const SpriteStage& stage, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const SpriteStage& stage_;
};

}  // namespace host

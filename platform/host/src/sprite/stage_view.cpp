#include "host/stage_view.h"

#include <QImage>
#include <QPainter>

namespace host {

StageView::StageView(const SpriteStage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setFixedSize(stage.width(), stage.height());
  // Every pixel is painted each time: nothing of the widget's own background shows.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StageView::paintEvent(QPaintEvent*) {
  const QImage pixels(stage_.windowPixels().data(), stage_.width(), stage_.height(), stage_.width() * 4,
                      QImage::Format_RGB32);
  QPainter(this).drawImage(0, 0, pixels);
}

}  // namespace host

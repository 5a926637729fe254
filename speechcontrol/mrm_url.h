// TMrmURL: a label that opens its address when clicked and lights up while the mouse is over it.
// Colours are the control library's colour values (0x00BBGGRR).
#pragma once

#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace mrm {

using TColor = uint32_t;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;
// Stands for "the font's current colour" when given to HighlightColor or VisitedColor.
inline constexpr TColor clNone = 0x1FFFFFFF;

QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

class TMrmURL : public QLabel {
  Q_OBJECT

 public:
  explicit TMrmURL(QWidget* parent = nullptr);
  ~TMrmURL() override;

  QString Caption() const { return caption_; }
  // The text shown is the caption, or the URL while the caption is empty.
  void setCaption(const QString& caption);
  QString URL() const { return url_; }
  void setURL(const QString& url);
  TColor HighlightColor() const { return highlightColor_; }
  void setHighlightColor(TColor color);
  TColor VisitedColor() const { return visitedColor_; }
  void setVisitedColor(TColor color);
  bool UseVisitedColor() const { return useVisitedColor_; }
  void setUseVisitedColor(bool use) { useVisitedColor_ = use; }

  TColor fontColor() const;
  void setFontColor(TColor color);

  // Opens the URL (at most its first 1023 characters; a refused address or a failed start beeps
  // once), raises OnClick, and switches to the visited colour when asked to.
  void Click();
  std::function<void()> OnClick;

  // Where the cursor is, in screen coordinates; tests put their own in place of the real one.
  using CursorSource = std::function<QPoint()>;
  void setCursorSource(CursorSource source) { cursor_ = std::move(source); }
  bool hovering() const { return hoverTimer_ != nullptr; }

  static constexpr int kHoverIntervalMs = 100;
  static constexpr int kMaxAddressLength = 1023;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showText();
  void hoverTick();

  QString caption_;
  QString url_;
  TColor highlightColor_ = clRed;
  TColor visitedColor_ = clBlack;
  bool useVisitedColor_ = false;
  std::optional<TColor> restoreColor_;  // unset until the first hover
  QTimer* hoverTimer_ = nullptr;
  CursorSource cursor_;
};

}  // namespace mrm

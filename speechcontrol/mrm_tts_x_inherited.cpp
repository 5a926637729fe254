// The members every control of the framework has: colour, font, cursors, enabled and visible,
// and the right-to-left queries act on the control's widget through Qt; the docking and 3-D
// settings are kept for the container without an effect here; AboutBox shows the About window.
#include <QApplication>

#include "about_form.h"
#include "com/font.h"
#include "mrm_tts_x_members.h"

namespace mrm {

using namespace com;

namespace {

// With this top bit set, a colour value names a system colour by its low byte; without it, the low
// three bytes are passed to toQColor.
constexpr uint32_t kSystemColorFlag = 0x80000000;
// The value DrawTextBiDiModeFlagsReadingOnly returns when the widget lays out right to left;
// otherwise it returns 0.
constexpr int32_t kDrawTextRtlReading = 0x20000;

// System colours by their index, as the palette roles that show them here.
QColor systemColor(uint32_t index, const QPalette& palette) {
  struct Row {
    uint32_t index;
    QPalette::ColorRole role;
  };
  // clang-format off
  static constexpr Row rows[] = {
      {1, QPalette::Window},  {4, QPalette::Window},      {5, QPalette::Base},         {6, QPalette::Shadow},
      {7, QPalette::Text},    {8, QPalette::WindowText},  {13, QPalette::Highlight},   {14, QPalette::HighlightedText},
      {15, QPalette::Button}, {16, QPalette::Dark},       {17, QPalette::PlaceholderText}, {18, QPalette::ButtonText},
      {20, QPalette::Light},  {21, QPalette::Shadow},     {22, QPalette::Midlight},    {23, QPalette::ToolTipText},
      {24, QPalette::ToolTipBase},
  };
  // clang-format on
  for (const Row& row : rows)
    if (row.index == index) return palette.color(row.role);
  // An index absent from rows falls back to the button colour, the same one index 15 gives.
  return palette.color(QPalette::Button);
}

// For example, 0x8000000F has the flag, so its low byte 15 picks QPalette::Button; 0x000000FF has
// no flag and reaches toQColor as 0xFF.
QColor oleColor(int32_t value, const QPalette& palette) {
  const uint32_t color = uint32_t(value);
  // Only the low byte is the index, so bits 8 to 30 of a system colour are ignored.
  if (color & kSystemColorFlag) return systemColor(color & 0xFF, palette);
  return toQColor(color & 0xFFFFFF);
}

// The framework's cursor numbers (0 and below) as Qt's shapes.
Qt::CursorShape cursorShape(int16_t cursor) {
  // clang-format off
  static constexpr Qt::CursorShape shapes[] = {
      Qt::ArrowCursor,      Qt::BlankCursor,     Qt::ArrowCursor,      Qt::CrossCursor,     Qt::IBeamCursor,
      Qt::SizeAllCursor,    Qt::SizeBDiagCursor, Qt::SizeVerCursor,    Qt::SizeFDiagCursor, Qt::SizeHorCursor,
      Qt::UpArrowCursor,    Qt::WaitCursor,      Qt::DragMoveCursor,   Qt::ForbiddenCursor, Qt::SplitHCursor,
      Qt::SplitVCursor,     Qt::DragCopyCursor,  Qt::BusyCursor,       Qt::ForbiddenCursor, Qt::BusyCursor,
      Qt::WhatsThisCursor,  Qt::PointingHandCursor, Qt::SizeAllCursor};
  // clang-format on
  const int index = -cursor;
  // The index is the cursor number negated: -12 picks shapes[12], Qt::DragMoveCursor. Positive
  // numbers and anything below -22 give the arrow.
  return index >= 0 && index < int(std::size(shapes)) ? shapes[index] : Qt::ArrowCursor;
}

FontDesc fontDescOf(const QFont& font) {
  FontDesc desc;
  desc.name = font.family().toStdString();
  // A font sized in pixels has no point size, so its pixel size is converted at 0.75 points per
  // pixel; 16 px gives 12 points.
  desc.size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
  desc.bold = font.weight() >= QFont::Bold;
  desc.italic = font.italic();
  desc.underline = font.underline();
  desc.strikethrough = font.strikeOut();
  desc.weight = int16_t(font.weight());
  return desc;
}

QFont qFontOf(const FontDesc& desc) {
  QFont font(QString::fromStdString(desc.name));
  // A size of zero or less becomes 8.25 points.
  font.setPointSizeF(desc.size > 0 ? desc.size : 8.25);
  // A bold description with a weight under 700 is raised to 700. The result is clamped to 1 to
  // 1000, so bold with weight 400 gives 700 and a non-bold weight of 0 gives 1.
  font.setWeight(QFont::Weight(std::clamp<int>(desc.bold && desc.weight < 700 ? 700 : desc.weight, 1, 1000)));
  font.setItalic(desc.italic);
  font.setUnderline(desc.underline);
  font.setStrikeOut(desc.strikethrough);
  return font;
}

}  // namespace

HRESULT TMrmTTSX::get_Color(int32_t* Value) {
  return getter(Value, [&] { return color_; });
}
HRESULT TMrmTTSX::put_Color(int32_t Value) {
  return member([&] {
    // The raw value is kept, so get_Color returns it exactly, including the system-colour flag.
    color_ = Value;
    QPalette palette = control_->palette();
    palette.setColor(QPalette::Window, oleColor(Value, palette));
    control_->setPalette(palette);
    // Without auto-fill the widget would not paint its Window role, and the new colour would not
    // show.
    control_->setAutoFillBackground(true);
  });
}

HRESULT TMrmTTSX::get_Ctl3D(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(ctl3D_); });
}
HRESULT TMrmTTSX::put_Ctl3D(VARIANT_BOOL Value) {
  // Ctl3D and the docking and drag settings below are only stored and returned; nothing reads
  // them.
  return member([&] { ctl3D_ = fromVariantBool(Value); });
}
HRESULT TMrmTTSX::get_DockSite(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(dockSite_); });
}
HRESULT TMrmTTSX::put_DockSite(VARIANT_BOOL Value) {
  return member([&] { dockSite_ = fromVariantBool(Value); });
}
HRESULT TMrmTTSX::get_DragCursor(int16_t* Value) {
  return getter(Value, [&] { return dragCursor_; });
}
HRESULT TMrmTTSX::put_DragCursor(int16_t Value) {
  return member([&] { dragCursor_ = Value; });
}
HRESULT TMrmTTSX::get_DragMode(int32_t* Value) {
  return getter(Value, [&] { return dragMode_; });
}
HRESULT TMrmTTSX::put_DragMode(int32_t Value) {
  return member([&] { dragMode_ = Value; });
}
HRESULT TMrmTTSX::get_UseDockManager(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(useDockManager_); });
}
HRESULT TMrmTTSX::put_UseDockManager(VARIANT_BOOL Value) {
  return member([&] { useDockManager_ = fromVariantBool(Value); });
}
HRESULT TMrmTTSX::get_DoubleBuffered(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(doubleBuffered_); });
}
HRESULT TMrmTTSX::put_DoubleBuffered(VARIANT_BOOL Value) {
  return member([&] { doubleBuffered_ = fromVariantBool(Value); });
}
HRESULT TMrmTTSX::get_VisibleDockClientCount(int32_t* Value) {
  // Always 0, since nothing docks here.
  return getter(Value, [] { return int32_t(0); });
}

HRESULT TMrmTTSX::get_Font(IDispatch** Value) {
  return getter(Value, [&]() -> IDispatch* {
    // The font object's setter captures this QPointer copy, so a change made after the widget is
    // gone is ignored. Each call builds a new object from the current font.
    QPointer<TMrmTTS> control = control_;
    return FontObject::create(fontDescOf(control_->font()), [control](const FontDesc& font) {
      if (control) control->setFont(qFontOf(font));
    });
  });
}
HRESULT TMrmTTSX::put_Font(IDispatch* Value) {
  if (!Value) return E_POINTER;
  return member([&] {
    FontDesc font;
    // An unreadable font becomes an OleError carrying the reader's HRESULT, thrown inside member.
    if (HRESULT hr = FontObject::readFrom(Value, &font); failed(hr)) throw OleError(hr, "The font cannot be read");
    control_->setFont(qFontOf(font));
  });
}
HRESULT TMrmTTSX::putref_Font(IDispatch* Value) {
  // Same as put_Font: only the font's description is read, and no reference to the object is kept.
  return put_Font(Value);
}

HRESULT TMrmTTSX::get_Visible(VARIANT_BOOL* Value) {
  // Uses isHidden, not isVisible, so a widget not hidden itself reads as visible even while its
  // parent is hidden.
  return getter(Value, [&] { return toVariantBool(!control_->isHidden()); });
}
HRESULT TMrmTTSX::put_Visible(VARIANT_BOOL Value) {
  return member([&] { control_->setVisible(fromVariantBool(Value)); });
}
HRESULT TMrmTTSX::get_Enabled(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->isEnabled()); });
}
HRESULT TMrmTTSX::put_Enabled(VARIANT_BOOL Value) {
  return member([&] { control_->setEnabled(fromVariantBool(Value)); });
}
HRESULT TMrmTTSX::get_Cursor(int16_t* Value) {
  return getter(Value, [&] { return cursor_; });
}
HRESULT TMrmTTSX::put_Cursor(int16_t Value) {
  return member([&] {
    // The raw number is kept, so get_Cursor returns it even when cursorShape falls back to the
    // arrow.
    cursor_ = Value;
    control_->setCursor(cursorShape(Value));
  });
}

HRESULT TMrmTTSX::DrawTextBiDiModeFlagsReadingOnly(int32_t* Value) {
  return getter(Value, [&] { return control_->layoutDirection() == Qt::RightToLeft ? kDrawTextRtlReading : 0; });
}
HRESULT TMrmTTSX::InitiateAction() {
  // Does nothing, but still goes through member.
  return member([] {});
}
HRESULT TMrmTTSX::IsRightToLeft(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->layoutDirection() == Qt::RightToLeft); });
}
HRESULT TMrmTTSX::UseRightToLeftReading(VARIANT_BOOL* Value) {
  // Both right-to-left queries follow the widget's layout direction alone.
  return IsRightToLeft(Value);
}
HRESULT TMrmTTSX::UseRightToLeftScrollBar(VARIANT_BOOL* Value) {
  return IsRightToLeft(Value);
}

HRESULT TMrmTTSX::AboutBox() {
  return member([] {
    // Runs as a modal window with no parent; exec returns only once it is closed.
    TAboutForm about(nullptr);
    about.exec();
  });
}

}  // namespace mrm

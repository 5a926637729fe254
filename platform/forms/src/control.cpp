/*
 * Wraps one optional QWidget as a named, possibly indexed control placed on a form's client area.
 * Each property forwards to that widget and yields a neutral value (false, empty, or no geometry)
 * when there is none. Positions and sizes cross the boundary in twips and are converted to pixels
 * for Qt. The single-edge setters read the whole rectangle, change one field and write it back.
 * keys() creates its key router only on first use.
 */
#include "forms/control.h"

#include "forms/access_keys.h"
#include "forms/form.h"
#include "forms/units.h"

namespace forms {

Control::Control(Form& form, const QString& name, int index, ControlKind kind, QWidget* widget)
    : form_(form), name_(name), index_(index), kind_(kind), widget_(widget) {
  if (widget) {
    widget->setParent(form.clientArea());
    // Array members get the index in their object name, so name "Text1" with index 2 becomes
    // "Text1(2)"; a negative index marks a control outside any array.
    widget->setObjectName(index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index));
    widget->show();
  }
}

Control::~Control() {
  // Deleting a null pointer does nothing, so a control built without a widget is destroyed without
  // effect here.
  delete widget_.data();
}

QString Control::shownCaption(const QString& caption) const {
  const QChar key = accessKeyOf(caption);
  // The mnemonic is dropped only when it clashes with a top-level menu access key: with "F" taken
  // by the menu bar, "&File name" is shown without its access key, while "&Open" keeps it.
  return !key.isNull() && form_.menuBarAccessKeys().contains(key) ? withoutAccessKey(caption) : caption;
}

QString Control::toolTip() const {
  return widget() ? widget()->toolTip() : QString();
}

void Control::setToolTip(const QString& text) {
  if (widget()) widget()->setToolTip(text);
}

bool Control::enabled() const {
  return widget() ? widget()->isEnabled() : false;
}

void Control::setEnabled(bool on) {
  if (widget()) widget()->setEnabled(on);
}

bool Control::visible() const {
  // Returns the requested state kept in visible_ rather than isVisible(), which also turns false
  // while a parent or the form is hidden.
  return widget() ? visible_ : false;
}

void Control::setVisible(bool on) {
  if (!widget()) return;
  visible_ = on;
  widget()->setVisible(on);
}

std::optional<TwipsRect> Control::geometry() const {
  if (!widget()) return std::nullopt;
  QRect r = widget()->geometry();
  return TwipsRect{pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
                   pixelsToTwips(r.height())};
}

bool Control::setGeometry(const TwipsRect& rect) {
  if (!widget()) return false;
  widget()->setGeometry(twipsToPixels(rect.left), twipsToPixels(rect.top), twipsToPixels(rect.width),
                        twipsToPixels(rect.height));
  return true;
}

bool Control::setLeft(int twips) {
  // Read, change one edge, write back; a control without a widget reports false, and the other
  // three edges go through the same round trip.
  auto g = geometry();
  if (!g) return false;
  g->left = twips;
  return setGeometry(*g);
}

bool Control::setTop(int twips) {
  auto g = geometry();
  if (!g) return false;
  g->top = twips;
  return setGeometry(*g);
}

bool Control::setWidth(int twips) {
  auto g = geometry();
  if (!g) return false;
  g->width = twips;
  return setGeometry(*g);
}

bool Control::setHeight(int twips) {
  auto g = geometry();
  if (!g) return false;
  g->height = twips;
  return setGeometry(*g);
}

void Control::setContainer(Control& container) {
  if (!widget() || !container.widget()) return;
  QRect r = widget()->geometry();
  // Qt hides a widget when it is reparented, so the old pixel rectangle and the stored visibility
  // are applied again afterwards.
  widget()->setParent(container.widget());
  widget()->setGeometry(r);
  widget()->setVisible(visible_);
}

void Control::setFocus() {
  if (widget()) widget()->setFocus(Qt::OtherFocusReason);
}

KeyHandlers& Control::keys() {
  if (!keyRouter_) {
    // The router is parented to the widget so it dies with it; with no widget the filter is never
    // installed, but the handlers can still be set.
    keyRouter_ = new KeyRouter({}, widget());
    if (widget()) widget()->installEventFilter(keyRouter_);
  }
  return keyRouter_->handlers;
}

}  // namespace forms

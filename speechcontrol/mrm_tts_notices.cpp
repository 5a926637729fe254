// The bridge's notices turned into the control's events, and the face they animate.
#include <QPaintEvent>

#include "mrm_tts.h"
#include "mrm_tts_face.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {
namespace {

// Together with high() this splits a 32-bit value into halves. For example, w = 0x00030005 gives
// high 3 and low 5, which is stream 3 and bookmark 5 for a bookmark notice.
int low(uint32_t value) {
  return int(value & 0xFFFF);
}
int high(uint32_t value) {
  return int(value >> 16);
}
// Bits 16-23 and 24-31.
int thirdByte(uint32_t value) {
  return int((value >> 16) & 0xFF);
}
int topByte(uint32_t value) {
  return int(value >> 24);
}

// Reads lParam as the address of a zero-terminated UTF-8 text; an address of 0 gives an empty
// string.
QString textAt(msgwin::Lparam address) {
  return address ? QString::fromUtf8(reinterpret_cast<const char*>(address)) : QString();
}

}  // namespace

// Each case unpacks wParam and lParam differently. For phonemes and visemes the stream is the top
// byte of lParam, the current unit is lParam's low half, the next unit is wParam's low half, the
// feature is bits 16 to 23 of lParam, and the duration is wParam's high half.
msgwin::Lresult TMrmTTS::notice(msgwin::Hwnd hwnd, uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam) {
  const uint32_t w = uint32_t(wParam), l = uint32_t(lParam);
  switch (msg) {
    case kNoticeBookmark:
      // The text is read only when the bookmark has a number: a bridge may leave lParam unset.
      if (OnBookMark) OnBookMark(this, high(w), low(w), low(w) ? textAt(lParam) : QString());
      return 0;
    case kNoticeVoiceChange:
      // PersistXML is true only when the low half equals kPersistXmlFlag exactly.
      if (OnVoiceChange) OnVoiceChange(this, high(w), textAt(lParam), uint32_t(low(w)) == kPersistXmlFlag);
      return 0;
    case kNoticeWordBoundary:
      if (OnWordBoundary) OnWordBoundary(this, high(w), low(w), int(l));
      return 0;
    case kNoticeSentenceBoundary:
      if (OnSentenceBoundary) OnSentenceBoundary(this, high(w), low(w), int(l));
      return 0;
    case kNoticePhoneme:
      if (OnPhoneme) OnPhoneme(this, topByte(l), low(l), low(w), thirdByte(l), high(w));
      return 0;
    case kNoticeViseme:
      // Stored before the handler runs, and whether or not one is set, so that paintEvent picks
      // the face from the newest viseme.
      currentViseme_ = low(l);
      if (OnViseme) OnViseme(this, topByte(l), low(l), low(w), thirdByte(l), high(w));
      if (animate_ && isVisible()) {
        update();
        // repaint paints at once rather than waiting for the event loop, so the face follows each
        // viseme as it arrives.
        repaint();
      }
      return 0;
    case kNoticeAudioLevel:
      if (OnAudioLevel) OnAudioLevel(this, int(l), int(w));
      return 0;
    case kNoticePrivate:
      if (OnPrivate) OnPrivate(this, int(w));
      return 0;
    case kNoticeInputStreamStart:
      if (OnInputStreamStart) OnInputStreamStart(this, int(w));
      return 0;
    case kNoticeInputStreamEnd:
      if (OnInputStreamEnd) OnInputStreamEnd(this, int(w));
      return 0;
    case kWmUser + 111:
    case kWmUser + 112:
      // These two messages go to the default window procedure rather than to inheritedProc_.
      return msgwin::defWindowProc(hwnd, msg, wParam, lParam);
    default:
      // Every other message goes to the procedure that was in place before this one.
      return msgwin::callWindowProc(inheritedProc_, hwnd, msg, wParam, lParam);
  }
}

// Clears the ten speech-notice handlers. Later notices are still decoded, and visemes still move
// the face, but no event is raised.
void TMrmTTS::detachEvents() {
  OnBookMark = nullptr;
  OnVoiceChange = nullptr;
  OnWordBoundary = nullptr;
  OnPhoneme = nullptr;
  OnViseme = nullptr;
  OnSentenceBoundary = nullptr;
  OnAudioLevel = nullptr;
  OnPrivate = nullptr;
  OnInputStreamStart = nullptr;
  OnInputStreamEnd = nullptr;
}

void TMrmTTS::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (animate_) {
    if (currentViseme_ != lastDrawnFrame_) {
      // The face is redrawn only when the viseme has changed, and visemes wrap over the six faces.
      // For example, viseme 13 shows face 1.
      face_->showFace(currentViseme_ % TMrmTTSFace::kFaceCount);
      lastDrawnFrame_ = currentViseme_;
    }
  } else if (idlePicture_) {
    // Since visemes are never negative, -1 ensures the next animation redraws even a viseme equal
    // to the last one drawn.
    lastDrawnFrame_ = -1;
    face_->showIdleIcon();
  }
  // The idle icon is drawn only on the first paint after setAnimate turns animation off.
  idlePicture_ = false;
}

void TMrmTTS::setAnimate(bool value) {
  if (value == animate_) return;
  animate_ = value;
  idlePicture_ = true;
  if (animate_) {
    // The widget is 2 pixels larger than the face, which sits at (1, 1), leaving a 1-pixel border
    // all round.
    resize(TMrmTTSFace::kFaceWidth + 2, TMrmTTSFace::kFaceHeight + 2);
    face_->resize(TMrmTTSFace::kFaceWidth, TMrmTTSFace::kFaceHeight);
  } else {
    resize(TMrmTTSFace::kIconSize + 2, TMrmTTSFace::kIconSize + 2);
    face_->resize(TMrmTTSFace::kIconSize, TMrmTTSFace::kIconSize);
  }
  update();
  repaint();
}

}  // namespace mrm

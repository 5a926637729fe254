#include "voice_output.h"

namespace sapi {

std::shared_ptr<audio::Channel> DeviceOutput::channel() {
  std::lock_guard lock(mutex_);
  if (!channel_) {
    channel_ = audio::Mixer::instance().openChannel(deviceId_, format_);
    if (paused_) channel_->setPaused(true);
  }
  return channel_;
}

void DeviceOutput::clear() {
  std::shared_ptr<audio::Channel> opened;
  {
    std::lock_guard lock(mutex_);
    opened = channel_;
  }
  // Dropped marks call back into the voice, which may play on this output again.
  if (opened) opened->clear();
}

void DeviceOutput::setPaused(bool paused) {
  std::shared_ptr<audio::Channel> opened;
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    opened = channel_;
  }
  if (opened) opened->setPaused(paused);
}

}  // namespace sapi

#include "voice_output.h"

namespace sapi {

std::shared_ptr<audio::Channel> DeviceOutput::channel() {
  std::lock_guard lock(mutex_);
  if (!channel_) {
    channel_ = audio::Mixer::instance().openChannel(deviceId_, format_);
    if (channel_ && paused_) channel_->setPaused(true);
  }
  return channel_;
}

bool DeviceOutput::write(std::span<const uint8_t> bytes) {
  const std::shared_ptr<audio::Channel> opened = channel();
  if (opened) opened->write(bytes);
  return opened != nullptr;
}

void DeviceOutput::mark(Mark mark) {
  if (const std::shared_ptr<audio::Channel> opened = channel())
    opened->mark(std::move(mark));
  else
    mark(true);  // nothing plays: the stream's end is reached at once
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

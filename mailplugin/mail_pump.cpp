/*
 * Keeps the installed pump in one atomic pointer, which each call loads or stores with relaxed
 * order.
 */
#include "mail_pump.h"

#include <atomic>

namespace smtp {

namespace {
std::atomic<MessagePump> installedPump{nullptr};
}

void setMessagePump(MessagePump pump) {
  installedPump.store(pump, std::memory_order_relaxed);
}

MessagePump messagePump() {
  return installedPump.load(std::memory_order_relaxed);
}

void pumpMessages() {
  if (MessagePump pump = installedPump.load(std::memory_order_relaxed)) pump();
}

}  // namespace smtp

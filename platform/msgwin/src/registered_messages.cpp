// Registered window messages: one table per process, so a plug-in and its host agree on a number.
#include <map>
#include <mutex>

#include "msgwin/msgwin.h"

namespace msgwin {

namespace {

constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

struct RegisteredMessages {
  std::mutex mutex;
  std::map<QString, uint32_t> numbers;  // keyed by the name in lower case
};

RegisteredMessages& registeredMessages() {
  static RegisteredMessages table;
  return table;
}

}  // namespace

uint32_t registerWindowMessage(const QString& name) {
  if (name.isEmpty()) return 0;
  RegisteredMessages& table = registeredMessages();
  std::lock_guard lock(table.mutex);
  const QString key = name.toLower();
  auto found = table.numbers.find(key);
  if (found != table.numbers.end()) return found->second;
  const uint32_t next = kFirstRegisteredMessage + uint32_t(table.numbers.size());
  if (next > kLastRegisteredMessage) return 0;
  table.numbers.emplace(key, next);
  return next;
}

}  // namespace msgwin

/*
 * Keeps each drop's file list under a handle: makeDrop stores it, the two queries read it, and
 * dragFinish forgets it; one mutex guards both the map and the counter.
 */
#include <QStringList>
#include <map>
#include <mutex>

#include "msgwin/msgwin.h"

namespace msgwin {
namespace {
std::mutex dropMutex;
std::map<Hdrop, QStringList> drops;
Hdrop lastDrop = 0x5000;
}  // namespace

Hdrop makeDrop(const QStringList& files) {
  std::lock_guard lock(dropMutex);
  // Handles step by 4 from the start value, so the first drop gets 0x5004.
  lastDrop += 4;
  drops[lastDrop] = files;
  return lastDrop;
}

void dragFinish(Hdrop drop) {
  std::lock_guard lock(dropMutex);
  drops.erase(drop);
}

unsigned dragQueryFileCount(Hdrop drop) {
  std::lock_guard lock(dropMutex);
  auto it = drops.find(drop);
  return it == drops.end() ? 0 : static_cast<unsigned>(it->second.size());
}

QString dragQueryFile(Hdrop drop, unsigned index) {
  std::lock_guard lock(dropMutex);
  auto it = drops.find(drop);
  if (it == drops.end() || index >= static_cast<unsigned>(it->second.size())) return {};
  return it->second[static_cast<qsizetype>(index)];
}

}  // namespace msgwin

/*
 * Holds the plug-in's seven class entries in one fixed order and walks them. For each class that
 * passes the filter, the walk calls the class visitor and then the interface visitor once per
 * interface. The first non-zero visitor result stops the walk.
 */
#include "frame/classes.h"

namespace cinebox {

const ClassEntry* const* classTable() {
  static const ClassEntry* const table[] = {&registrarClass(),      &assetClass(),         &actorClass(),
                                            &lifetimeKeeperClass(), &supportObjectClass(), &mixEngineClass(),
                                            &paletteWatcherClass()};
  return table;
}

std::size_t classCount() {
  // Must equal the number of entries in the table above, since the walk indexes the table with it.
  return 7;
}

Result walkClassTable(const Guid* filter, ClassVisitor classVisitor, InterfaceVisitor interfaceVisitor,
                      void* context) {
  for (std::size_t i = 0; i < classCount(); ++i) {
    const ClassEntry& entry = *classTable()[i];
    if (filter && !(*filter == entry.id)) continue;
    if (classVisitor)
      if (const Result r = classVisitor(entry, context)) return r;
    if (interfaceVisitor)
      for (std::size_t j = 0; j < entry.interfaceCount; ++j)
        if (const Result r = interfaceVisitor(entry, entry.interfaces[j], context)) return r;
  }
  return modlet::kOk;
}

Result createNothing(InstanceHeader*) {
  return modlet::kOk;
}
void destroyNothing(InstanceHeader*) {}

}  // namespace cinebox

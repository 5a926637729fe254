/*
 * Converts between host values and the plug-in's numbers for sprite properties. MatchSymbol maps a
 * host symbol onto one of several symbol-table indices. HostListAccess holds the host's list
 * interface for the length of a call and uses it to build lists from integers or floats and to
 * read back a list's first two items. The list interface is taken once by queryInterface in the
 * constructor and released in the destructor, while the values interface comes from the context
 * and is not released here. Both builders share one template and both readers share another; they
 * differ only in the conversion lambda each passes.
 */
#include "sprite/sprite_values.h"

namespace cinebox {

std::optional<SymbolIndex> MatchSymbol(const PluginContext& context, modlet::Symbol symbol,
                                       std::initializer_list<SymbolIndex> candidates) {
  const modlet::Symbol* table = context.symbols();
  // A symbol of 0 matches nothing, so a table entry left at 0 can't be picked; without a table
  // every lookup misses.
  if (!table || symbol == 0) return std::nullopt;
  // Candidates are tried in the order given and the first whose table entry equals the symbol
  // wins, so a symbol found under two listed indices yields the earlier one.
  for (SymbolIndex index : candidates)
    if (table[index] == symbol) return index;
  return std::nullopt;
}

HostListAccess::HostListAccess(const PluginContext& context) : values_(context.values()) {
  modlet::HostCallback* callback = context.callback();
  void* face = nullptr;
  // Any other result leaves lists_ null, which is what makeList and readPair test for.
  if (callback && callback->ops->queryInterface(callback, &modlet::kIidHostLists, &face) == modlet::kOk)
    lists_ = static_cast<modlet::HostLists*>(face);
}

HostListAccess::~HostListAccess() {
  if (lists_) lists_->ops->release(lists_);
}

namespace {

template <typename T, typename Make>
modlet::Result makeList(modlet::HostLists* lists, modlet::HostValues* values, std::initializer_list<T> items,
                        modlet::HostValue* out, Make make) {
  if (!lists) return modlet::kOk;  // a host without lists gets no list: the value stays void
  modlet::Result result = lists->ops->newList(lists, out);
  for (T item : items) {
    modlet::HostValue value{};
    // Codes are or'ed, so a failing conversion or append keeps its bits in the result while the
    // remaining items are still added.
    result |= make(values, item, &value);
    result |= lists->ops->append(lists, out, &value);
    // Each item's value is released after its append, so the loop keeps none of its temporaries.
    values->ops->releaseValue(values, &value);
  }
  return result;
}

template <typename T, typename Read>
modlet::Result readPair(modlet::HostLists* lists, modlet::HostValues* values, const modlet::HostValue* list,
                        T& first, T& second, Read read) {
  if (!lists) return modlet::kNoSuchInterface;
  T* targets[] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    modlet::HostValue item{};
    // Host list items are numbered from 1, so i = 0 and 1 read items 1 and 2.
    modlet::Result result = lists->ops->item(lists, list, i + 1, &item);
    if (result == modlet::kOk) result = read(values, &item, targets[i]);
    // The item is released before the result is checked, so a failed read does not keep it; first
    // may already be written when reading second fails.
    values->ops->releaseValue(values, &item);
    if (result != modlet::kOk) return result;
  }
  return modlet::kOk;
}

}  // namespace

modlet::Result HostListAccess::makeIntegers(std::initializer_list<int32_t> items,
                                            modlet::HostValue* out) const {
  return makeList(lists_, values_, items, out, [](modlet::HostValues* v, int32_t i, modlet::HostValue* o) {
    return v->ops->fromInteger(v, i, o);
  });
}

modlet::Result HostListAccess::makeFloats(std::initializer_list<double> items, modlet::HostValue* out) const {
  return makeList(lists_, values_, items, out, [](modlet::HostValues* v, double d, modlet::HostValue* o) {
    return v->ops->fromFloat(v, d, o);
  });
}

modlet::Result HostListAccess::readIntegers(const modlet::HostValue* list, int32_t& first,
                                            int32_t& second) const {
  return readPair(lists_, values_, list, first, second,
                  [](modlet::HostValues* v, const modlet::HostValue* i, int32_t* o) {
                    return v->ops->toInteger(v, i, o);
                  });
}

modlet::Result HostListAccess::readFloats(const modlet::HostValue* list, double& first,
                                          double& second) const {
  return readPair(
      lists_, values_, list, first, second,
      [](modlet::HostValues* v, const modlet::HostValue* i, double* o) { return v->ops->toFloat(v, i, o); });
}

}  // namespace cinebox

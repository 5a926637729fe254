// Host values as the sprite's properties and methods read and write them, and the symbol table
// lookups they match names with.
#pragma once

#include <cstdint>
#include <optional>

#include <host/modlet_abi.h>

#include "frame/plugin_context.h"
#include "frame/symbol_table.h"

namespace cinebox {

// The table index of a symbol among `candidates`, or none.
std::optional<SymbolIndex> MatchSymbol(const PluginContext& context, modlet::Symbol symbol,
                                       std::initializer_list<SymbolIndex> candidates);

// One host list interface for the length of a property call; null when the host has none.
class HostListAccess {
 public:
  // The list interface and the values its items are made with come from the context's host.
  explicit HostListAccess(const PluginContext& context);
  ~HostListAccess();
  HostListAccess(const HostListAccess&) = delete;
  HostListAccess& operator=(const HostListAccess&) = delete;
  modlet::HostLists* lists() const { return lists_; }

  // A new list of the values; the results of every step or'ed together. Without the host's list
  // interface nothing is made and the answer is 0.
  modlet::Result makeIntegers(std::initializer_list<int32_t> items, modlet::HostValue* out) const;
  modlet::Result makeFloats(std::initializer_list<double> items, modlet::HostValue* out) const;
  // Items 1 and 2 of a list value; the first failing conversion's code (kNoSuchInterface without
  // the host's list interface, whose callers check lists() first).
  modlet::Result readIntegers(const modlet::HostValue* list, int32_t& first, int32_t& second) const;
  modlet::Result readFloats(const modlet::HostValue* list, double& first, double& second) const;

 private:
  modlet::HostLists* lists_ = nullptr;
  modlet::HostValues* values_;
};

}  // namespace cinebox

// Host values and symbols, and script lists of values.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ascii.h"
#include "host_impl.h"

namespace host {

namespace {

char* copyText(const char* text) {
  const std::size_t n = std::strlen(text);
  // Allocated with malloc so that releaseValue can free it.
  char* copy = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Every operation writes its output only on success.
modlet::Result symbolOfText(modlet::HostValues* self, const char* text, modlet::Symbol* out) {
  // Empty text is refused and interns nothing.
  if (!text || !out || !*text) return modlet::kBadArgument;
  *out = implOf(self)->intern(text);
  return modlet::kOk;
}

modlet::Result textOfSymbol(modlet::HostValues* self, modlet::Symbol symbol, char* buffer,
                            std::uint32_t capacity) {
  const std::string text = implOf(self)->symbolText(symbol);
  // An unknown symbol reads as empty text and gives kBadArgument, leaving the buffer unwritten.
  if (!buffer || capacity == 0 || text.empty()) return modlet::kBadArgument;
  // Long names are truncated to capacity - 1. Example: "Hello" in a 4-byte buffer becomes "Hel".
  const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return modlet::kOk;
}

modlet::Result typeOf(modlet::HostValues*, const modlet::HostValue* value, std::int32_t* type) {
  if (!value || !type) return modlet::kBadArgument;
  *type = rep(value)->type;
  return modlet::kOk;
}

modlet::Result releaseValue(modlet::HostValues* self, modlet::HostValue* value) {
  if (!value) return modlet::kBadArgument;
  implOf(self)->releaseValue(value);
  return modlet::kOk;
}

modlet::Result toInteger(modlet::HostValues*, const modlet::HostValue* value, std::int32_t* out) {
  if (!value || !out) return modlet::kBadArgument;
  const ValueRep* v = rep(value);
  // Floats are rounded half away from zero by lround, so 2.5 gives 3 and -2.5 gives -3. They must
  // be finite and below 2147483647 in magnitude. Every other type, or a float out of range, gives
  // kWrongValueType.
  if (v->type == kInteger) {
    *out = v->integer;
  } else if (v->type == kFloat && std::isfinite(v->number) && std::fabs(v->number) < 2147483647.0) {
    *out = std::int32_t(std::lround(v->number));
  } else {
    return modlet::kWrongValueType;
  }
  return modlet::kOk;
}

modlet::Result toSymbol(modlet::HostValues*, const modlet::HostValue* value, modlet::Symbol* out) {
  if (!value || !out) return modlet::kBadArgument;
  if (rep(value)->type != kSymbolValue) return modlet::kWrongValueType;
  *out = rep(value)->symbol;
  return modlet::kOk;
}

modlet::Result toFloat(modlet::HostValues*, const modlet::HostValue* value, double* out) {
  if (!value || !out) return modlet::kBadArgument;
  const ValueRep* v = rep(value);
  // An integer is widened. Every other type is refused.
  if (v->type == kFloat)
    *out = v->number;
  else if (v->type == kInteger)
    *out = v->integer;
  else
    return modlet::kWrongValueType;
  return modlet::kOk;
}

modlet::Result toText(modlet::HostValues*, const modlet::HostValue* value, const char** out) {
  if (!value || !out) return modlet::kBadArgument;
  // Returns the value's own string, not a copy. It stays valid only until the value is released.
  if (rep(value)->type != kText) return modlet::kWrongValueType;
  *out = rep(value)->text;
  return modlet::kOk;
}

modlet::Result toPoint(modlet::HostValues*, const modlet::HostValue* value, modlet::HostPoint* out) {
  if (!value || !out) return modlet::kBadArgument;
  if (rep(value)->type != kPoint) return modlet::kWrongValueType;
  *out = rep(value)->point;
  return modlet::kOk;
}

// Clears `out` for a new value; whatever it held must have been released by its owner.
ValueRep* fresh(modlet::HostValue* out) {
  // Zeroing also clears the reserved word and unused union bytes, so values copied byte for byte
  // carry no stale data.
  std::memset(out, 0, sizeof *out);
  return rep(out);
}

// Plain values own no storage, so they leave liveValues unchanged.
modlet::Result fromInteger(modlet::HostValues*, std::int32_t integer, modlet::HostValue* out) {
  if (!out) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kInteger;
  v->integer = integer;
  return modlet::kOk;
}

modlet::Result fromSymbol(modlet::HostValues*, modlet::Symbol symbol, modlet::HostValue* out) {
  if (!out) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kSymbolValue;
  v->symbol = symbol;
  return modlet::kOk;
}

modlet::Result fromFloat(modlet::HostValues*, double number, modlet::HostValue* out) {
  if (!out) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kFloat;
  v->number = number;
  return modlet::kOk;
}

modlet::Result fromText(modlet::HostValues* self, const char* text, modlet::HostValue* out) {
  if (!out || !text) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kText;
  // Text, rects and lists own storage. Each counts one in liveValues until releaseValue undoes it.
  v->text = copyText(text);
  ++implOf(self)->liveValues;
  return modlet::kOk;
}

modlet::Result fromRect(modlet::HostValues* self, const modlet::HostRect* rect, modlet::HostValue* out) {
  if (!out || !rect) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kRect;
  v->rect = new modlet::HostRect(*rect);
  ++implOf(self)->liveValues;
  return modlet::kOk;
}

modlet::Result imageOfDescription(modlet::HostValues* self, const modlet::DrawDescription* description,
                                  modlet::HostImage** out) {
  if (!out) return modlet::kBadArgument;
  *out = nullptr;
  if (!description) return modlet::kBadArgument;
  const std::uintptr_t kind = description->words[0];
  // The first word names the kind of drawing, and only three kinds are accepted.
  if (kind != modlet::kDrawWindowDc && kind != modlet::kDrawDib && kind != modlet::kDrawOffscreenDc)
    return modlet::kBadArgument;
  *out = implOf(self)->newImage(*description);
  return modlet::kOk;
}

// The host's palette: a grey ramp, one grey per index.
modlet::Result paletteColour(modlet::HostValues*, std::int32_t index, std::uint8_t rgb[4]) {
  if (!rgb || index < 0 || index > 255) return modlet::kBadArgument;
  // Example: index 200 gives red, green and blue of 200 each, with the fourth byte 0.
  rgb[0] = rgb[1] = rgb[2] = std::uint8_t(index);
  rgb[3] = 0;
  return modlet::kOk;
}

modlet::Result newList(modlet::HostLists* self, modlet::HostValue* out) {
  if (!out) return modlet::kBadArgument;
  ValueRep* v = fresh(out);
  v->type = kList;
  v->list = new std::vector<modlet::HostValue>;
  ++implOf(self)->liveValues;
  return modlet::kOk;
}

modlet::Result append(modlet::HostLists* self, modlet::HostValue* list, const modlet::HostValue* item) {
  // A null or non-list argument gives kWrongValueType rather than kBadArgument.
  if (!list || !item || rep(list)->type != kList) return modlet::kWrongValueType;
  modlet::HostValue copy;
  // The list stores a deep copy, so the caller still owns and must release its item.
  implOf(self)->copyValue(*item, &copy);
  rep(list)->list->push_back(copy);
  return modlet::kOk;
}

modlet::Result item(modlet::HostLists* self, const modlet::HostValue* list, std::int32_t number,
                    modlet::HostValue* out) {
  if (!list || !out || rep(list)->type != kList) return modlet::kWrongValueType;
  const std::vector<modlet::HostValue>& items = *rep(list)->list;
  // Items are numbered from 1. In a 3-item list, 1 to 3 are accepted, and 0 or 4 give
  // kArgumentOutOfRange.
  if (number < 1 || std::size_t(number) > items.size()) return modlet::kArgumentOutOfRange;
  // The caller receives its own deep copy and must release it.
  implOf(self)->copyValue(items[std::size_t(number - 1)], out);
  return modlet::kOk;
}

}  // namespace

const modlet::HostValuesOps kValuesOps = [] {
  // Slots not assigned below stay null.
  modlet::HostValuesOps ops{};
  ops.queryInterface = commonQuery;
  ops.addRef = commonAddRef;
  ops.release = commonRelease;
  ops.symbolOfText = symbolOfText;
  ops.textOfSymbol = textOfSymbol;
  ops.typeOf = typeOf;
  ops.releaseValue = releaseValue;
  ops.toInteger = toInteger;
  ops.toSymbol = toSymbol;
  ops.toFloat = toFloat;
  ops.toText = toText;
  ops.toPoint = toPoint;
  ops.fromInteger = fromInteger;
  ops.fromSymbol = fromSymbol;
  ops.fromFloat = fromFloat;
  ops.fromText = fromText;
  ops.fromRect = fromRect;
  ops.imageOfDescription = imageOfDescription;
  ops.paletteColour = paletteColour;
  return ops;
}();

// The sixth slot is left null.
const modlet::HostListsOps kListsOps = {commonQuery, commonAddRef, commonRelease, newList,
                                        append,      nullptr,      item};

modlet::Symbol ModletHost::Impl::intern(const std::string& name) {
  // Lookup ignores case, but the first spelling is the one kept. Example: "Foo" then "FOO" give
  // the same symbol, whose text is "Foo".
  const std::string key = core::asciiLowerCase(name);
  auto found = symbolsByKey.find(key);
  if (found != symbolsByKey.end()) return found->second;
  symbolNames.push_back(name);
  // Symbols count from 1, so 0 never names one.
  const modlet::Symbol symbol = modlet::Symbol(symbolNames.size());
  symbolsByKey.emplace(key, symbol);
  return symbol;
}

std::string ModletHost::Impl::symbolText(modlet::Symbol symbol) const {
  // Any number outside 1 to the count of symbols reads as empty text.
  if (symbol < 1 || std::size_t(symbol) > symbolNames.size()) return {};
  return symbolNames[std::size_t(symbol - 1)];
}

void ModletHost::Impl::releaseValue(modlet::HostValue* value) {
  ValueRep* v = rep(value);
  switch (v->type) {
    case kText:
      std::free(v->text);
      --liveValues;
      break;
    case kRect:
      delete v->rect;
      --liveValues;
      break;
    case kList:
      // Items are released first, recursively, so each owning value inside a list lowers
      // liveValues too.
      for (modlet::HostValue& item : *v->list) releaseValue(&item);
      delete v->list;
      --liveValues;
      break;
    default:
      break;
  }
  // The value is left with all bytes zero, so releasing it again frees nothing.
  std::memset(value, 0, sizeof *value);
}

void ModletHost::Impl::copyValue(const modlet::HostValue& from, modlet::HostValue* to) {
  // The target is overwritten without being released first, so it must hold nothing the caller
  // still owns.
  std::memcpy(to, &from, sizeof from);
  ValueRep* v = rep(to);
  switch (v->type) {
    case kText:
      v->text = copyText(v->text);
      ++liveValues;
      break;
    case kRect:
      v->rect = new modlet::HostRect(*v->rect);
      ++liveValues;
      break;
    // Nested lists are copied item by item. Example: copying a list holding "a" and 1 adds 2 to
    // liveValues, one for the list and one for the text.
    case kList: {
      auto* items = new std::vector<modlet::HostValue>;
      for (const modlet::HostValue& item : *v->list) {
        items->emplace_back();
        copyValue(item, &items->back());
      }
      v->list = items;
      ++liveValues;
      break;
    }
    default:
      break;
  }
}

std::size_t ModletHost::liveValues() const {
  return impl_->liveValues;
}

std::string describeValue(modlet::HostValues* values, const modlet::HostValue& value) {
  const ValueRep* v = rep(&value);
  switch (v->type) {
    case kInteger:
      return std::to_string(v->integer);
    case kFloat: {
      char buffer[64];
      // to_chars writes the shortest text that reads back as the same double.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, v->number).ptr;
      std::string text(buffer, end);
      // ".0" is added when the text has no '.', 'e' or 'n' (the last covers inf and nan). So 3.0
      // prints "3.0", not "3".
      if (text.find_first_of(".en") == std::string::npos) text += ".0";
      return text;
    }
    case kSymbolValue: {
      char name[modlet::kSymbolTextCapacity] = "";
      // The buffer starts empty and is only written on success, so an unknown symbol prints as a
      // bare "#".
      values->ops->textOfSymbol(values, v->symbol, name, sizeof name);
      return std::string("#") + name;
    }
    case kText:
      return std::string("\"") + v->text + "\"";
    case kPoint:
      return "point(" + std::to_string(v->point.h) + ", " + std::to_string(v->point.v) + ")";
    case kRect:
      return "rect(" + std::to_string(v->rect->left) + ", " + std::to_string(v->rect->top) + ", " +
             std::to_string(v->rect->right) + ", " + std::to_string(v->rect->bottom) + ")";
    case kMember:
      return "(member " + std::to_string(v->member.member) + " of castLib " +
             std::to_string(v->member.castLib) + ")";
    case kList: {
      std::string text = "[";
      // Items print recursively with the same rules. Example: a list of 1 and "a" prints [1, "a"].
      for (std::size_t i = 0; i < v->list->size(); ++i)
        text += (i ? ", " : "") + describeValue(values, (*v->list)[i]);
      return text + "]";
    }
    default:
      // Void and any type not listed above print as "void".
      return "void";
  }
}

}  // namespace host

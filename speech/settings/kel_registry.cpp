/*
 * Thin wrappers over the registry_store calls; each reports true only when the call returns
 * kErrorSuccess. Keys opened or created inside a member are closed before it returns, except in
 * ApriChiave, whose caller must close the key with ChiudiChiave. Names and strings go through
 * core::toAnsi, and numbers are stored as four little-endian bytes.
 */
#include "settings/kel_registry.h"

#include <core/text_codec.h>
#include <registry/registry_store.h>

#include <vector>

using namespace registry;

bool KelRegistry::ExistKey(HKEY In_hKey, const QString& In_SubKey) {
  HKEY key = 0;
  // The key is opened with kOpenAccess and closed at once, so one that exists but cannot be opened
  // that way counts as missing.
  if (!ApriChiave(In_hKey, In_SubKey, key)) return false;
  ChiudiChiave(key);
  return true;
}

bool KelRegistry::ApriChiave(HKEY In_hKey, const QString& In_SubKey, HKEY& Out_KeyID) {
  HKEY key = 0;
  if (RegOpenKeyEx(In_hKey, core::toAnsi(In_SubKey), 0, kOpenAccess, &key) != kErrorSuccess) return false;
  // Out_KeyID is set only on success; on failure it keeps its old value.
  Out_KeyID = key;
  return true;
}

bool KelRegistry::ChiudiChiave(HKEY In_KeyID) {
  return RegCloseKey(In_KeyID) == kErrorSuccess;
}

bool KelRegistry::CancellaChiave(HKEY In_hKey, const QString& In_SubKey) {
  return RegDeleteKey(In_hKey, core::toAnsi(In_SubKey)) == kErrorSuccess;
}

bool KelRegistry::ImpostaValoreNumerico(HKEY In_KeyID, int32_t In_TipoDiDati, const QString& In_NomeValore,
                                        int32_t In_Valore) {
  auto bits = static_cast<uint32_t>(In_Valore);
  // Little-endian whatever the host: 258 gives the bytes 2, 1, 0, 0; the caller's type is stored
  // as given.
  const uint8_t data[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  return RegSetValueEx(In_KeyID, core::toAnsi(In_NomeValore), 0, static_cast<uint32_t>(In_TipoDiDati), data,
                       sizeof data) == kErrorSuccess;
}

bool KelRegistry::ImpostaValoreStringa(HKEY In_KeyID, const QString& In_NomeValore,
                                       const QString& In_Valore) {
  std::string data = core::toAnsi(In_Valore);
  // The closing NUL is stored with the text.
  return RegSetValueEx(In_KeyID, core::toAnsi(In_NomeValore), 0, kRegSz,
                       reinterpret_cast<const uint8_t*>(data.c_str()),
                       static_cast<uint32_t>(data.size() + 1)) == kErrorSuccess;
}

bool KelRegistry::CancellaValore(HKEY In_hKey, const QString& In_NomeValore) {
  return RegDeleteValue(In_hKey, core::toAnsi(In_NomeValore)) == kErrorSuccess;
}

bool KelRegistry::CreaChiave(HKEY In_hKey, const QString& In_SubKey) {
  HKEY key = 0;
  // An existing key is opened instead; either way the handle is closed at once.
  if (RegCreateKey(In_hKey, core::toAnsi(In_SubKey), &key) != kErrorSuccess) return false;
  ChiudiChiave(key);
  return true;
}

bool KelRegistry::OttieniValore(HKEY In_hKey, const QString& In_SubKey, const QString& In_NomeValore,
                                QString& Out_Valore, int32_t& Out_TipoDiDati) {
  HKEY key = 0;
  if (!ApriChiave(In_hKey, In_SubKey, key)) return false;
  std::vector<uint8_t> buffer(kValueBufferSize, 0);
  uint32_t size = kValueBufferSize;
  // The caller's type is the starting value. It is updated on success or when the value outgrows
  // the buffer, though that second case still returns false.
  uint32_t type = static_cast<uint32_t>(Out_TipoDiDati);
  int32_t result = RegQueryValueEx(key, core::toAnsi(In_NomeValore), nullptr, &type, buffer.data(), &size);
  if (result == kErrorSuccess || result == kErrorMoreData) Out_TipoDiDati = static_cast<int32_t>(type);
  if (result != kErrorSuccess) {
    ChiudiChiave(key);
    return false;
  }
  // An empty value succeeds with Out_Valore unchanged.
  if (size == 0) {
    ChiudiChiave(key);
    return true;
  }
  // One closing NUL is dropped: a six-byte "hello" plus NUL gives five characters.
  size_t length = buffer[size - 1] == 0 ? size - 1 : size;
  if (type == kRegSz) {
    Out_Valore = core::fromAnsi(std::string_view(reinterpret_cast<const char*>(buffer.data()), length));
  } else if (type == kRegDword) {
    // Reassembled little-endian and shown signed, so the bytes FF FF FF FF give "-1"; any other
    // type leaves Out_Valore unchanged.
    uint32_t bits = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
    Out_Valore = QString::number(static_cast<int32_t>(bits));
  }
  // The result now depends on whether the key closed.
  return ChiudiChiave(key);
}

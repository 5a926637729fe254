// The program's small class over the registry functions; the Explorer verbs are its only user.
// Every member answers true on success and false otherwise, and leaves its outs alone on failure.
#pragma once

#include <registry/registry_api.h>
#include <QString>
#include <cstdint>

class KelRegistry {
 public:
  using HKEY = registry::HKEY;

  bool ExistKey(HKEY In_hKey, const QString& In_SubKey);
  bool ApriChiave(HKEY In_hKey, const QString& In_SubKey, HKEY& Out_KeyID);
  bool ChiudiChiave(HKEY In_KeyID);
  // A key that still has subkeys is not deleted.
  bool CancellaChiave(HKEY In_hKey, const QString& In_SubKey);
  // Stores the 4 bytes of In_Valore with the type In_TipoDiDati.
  bool ImpostaValoreNumerico(HKEY In_KeyID, int32_t In_TipoDiDati, const QString& In_NomeValore,
                             int32_t In_Valore);
  // Stores a REG_SZ with its closing NUL; "" names the key's default value.
  bool ImpostaValoreStringa(HKEY In_KeyID, const QString& In_NomeValore, const QString& In_Valore);
  bool CancellaValore(HKEY In_hKey, const QString& In_NomeValore);
  // Creates every missing key along the path.
  bool CreaChiave(HKEY In_hKey, const QString& In_SubKey);
  // Reads a REG_SZ (as text) or REG_DWORD (as decimal digits) of at most 1024 bytes.
  bool OttieniValore(HKEY In_hKey, const QString& In_SubKey, const QString& In_NomeValore,
                     QString& Out_Valore, int32_t& Out_TipoDiDati);

 private:
  // Every open asks for reading and writing: KEY_READ with the set-value, create-subkey and
  // create-link rights.
  static constexpr uint32_t kOpenAccess = 0x2003F;
  static constexpr uint32_t kValueBufferSize = 1024;
};

/*
 * Holds a process-wide switch that says whether token lists may be written, plus a simple token
 * enumerator and the category object. SetId brings the voice and audio-output categories into
 * being before it checks the key, and EnumTokens answers the voice category from engineVoiceTokens
 * and every other category from the store.
 */
#include "sapi/token_category.h"

#include <atomic>

#include "registry/registry_store.h"
#include "voice_tokens.h"

namespace sapi {
namespace {

// Starts on, and is atomic so that any thread may switch it.
std::atomic<bool> installing{true};

bool sameCategory(const QString& a, const char* b) {
  // Category ids are compared without regard to letter case.
  return a.compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

void setTokenInstallation(bool on) {
  installing = on;
}
bool tokenInstallation() {
  return installing;
}

long SpObjectTokenEnum::GetCount(unsigned long* count) const {
  if (!count) return E_POINTER;
  *count = static_cast<unsigned long>(tokens_.size());
  return S_OK;
}

long SpObjectTokenEnum::Next(SpObjectToken* token) {
  if (!token) return E_POINTER;
  // At the end the enumerator returns S_FALSE; nothing resets next_.
  if (next_ >= tokens_.size()) return S_FALSE;
  *token = tokens_[next_++];
  return S_OK;
}

long SpObjectTokenCategory::SetId(const QString& categoryId, bool createIfMissing) {
  auto& store = registry::RegistryStore::user();
  const std::string key = categoryId.toStdString();
  // The categories of the engine and the devices exist as soon as anyone asks for them.
  if (sameCategory(categoryId, kCategoryVoices)) engineVoiceTokens();
  if (sameCategory(categoryId, kCategoryAudioOutput)) audioOutputTokens();
  // A missing key fails unless createIfMissing is set and the key can be created; on failure id_
  // keeps its old value.
  if (!store.keyExists(key) && !(createIfMissing && store.createKey(key))) return SPERR_NOT_FOUND;
  id_ = categoryId;
  return S_OK;
}

long SpObjectTokenCategory::EnumTokens(const QString& required, const QString& optional,
                                       SpObjectTokenEnum* result) const {
  if (!result) return E_POINTER;
  // SetId must have succeeded before tokens can be listed.
  if (id_.isEmpty()) return SPERR_UNINITIALIZED;
  if (sameCategory(id_, kCategoryVoices))
    *result = SpObjectTokenEnum(engineVoiceTokens(required, optional));
  else
    *result = SpObjectTokenEnum(enumerateTokens(id_, required, optional));
  return S_OK;
}

}  // namespace sapi

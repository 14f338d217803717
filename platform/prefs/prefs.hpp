#pragma once
// Script-facing access to the game's preferences store. The host makes one store
// current for the whole run; every scene reads and writes through it.
#include <string>

#include "platform/prefs/prefs_store.hpp"

namespace tillmark {

namespace Prefs {
void setStore(PrefsStore* store);
PrefsStore& store();
inline int getInt(const std::string& k, int def = 0) { return store().getInt(k, def); }
inline float getFloat(const std::string& k, float def = 0.0f) { return store().getFloat(k, def); }
inline std::string getString(const std::string& k, const std::string& def = "") { return store().getString(k, def); }
inline bool hasKey(const std::string& k) { return store().hasKey(k); }
inline void setInt(const std::string& k, int v) { store().setInt(k, v); }
inline void setFloat(const std::string& k, float v) { store().setFloat(k, v); }
inline void setString(const std::string& k, const std::string& v) { store().setString(k, v); }
inline bool save() { return store().flush(); }
}  // namespace Prefs

}  // namespace tillmark

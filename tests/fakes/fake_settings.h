/*
 * Keeps settings in two in-memory maps, one for integers and one for strings, behind the
 * settings-store interface, so tests can preload values and inspect what the program wrote.
 */
#pragma once

#include <map>
#include <string>

#include "platform/settings_store.h"

namespace harkdeck::test {

class CFakeSettings final : public ISettingsStore {
 public:
  // The first successful open reports that the key did not exist and later ones that it did; with
  // failOpen set it fails and leaves existedBefore unwritten.
  bool OpenKey(bool* existedBefore) override {
    if (failOpen) return false;
    *existedBefore = exists;
    exists = true;
    return true;
  }
  std::optional<std::int32_t> ReadInt(const std::string& name) override {
    const auto found = values.find(name);
    // A name never written reads as absent, not as zero.
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void WriteInt(const std::string& name, std::int32_t value) override { values[name] = value; }
  std::optional<std::string> ReadString(const std::string& name) override {
    const auto found = strings.find(name);
    if (found == strings.end()) return std::nullopt;
    return found->second;
  }
  void WriteString(const std::string& name, const std::string& value) override {
    strings[name] = value;
  }
  bool CloseKey() override { return true; }

  bool exists = false;
  bool failOpen = false;
  std::map<std::string, std::int32_t> values;
  std::map<std::string, std::string> strings;
};

}  // namespace harkdeck::test

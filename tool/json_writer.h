#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace harkdeck {

// Every JSON the tool writes goes through here. The document is written as it
// goes, member by member and element by element, so that the transmissions
// of a recording of any length never have to be held at once; each value is
// serialised by the JSON library, with bytes that are not UTF-8 (a file name
// from another system) replaced.
class CJsonWriter {
 public:
  explicit CJsonWriter(std::ostream& out) : m_out(out) {}

  void BeginObject();
  void Member(const std::string& key, const nlohmann::ordered_json& value);
  void BeginArray(const std::string& key);
  void Element(const nlohmann::ordered_json& value);
  void EndArray();
  void EndObject();

 private:
  void Separate();

  std::ostream& m_out;
  bool m_first = true;
  int m_depth = 0;
};

// value as JSON text, on one line, with invalid UTF-8 replaced.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace harkdeck

/*
 * Streams JSON with two-space indentation. BeginObject and BeginArray raise the depth, and the End
 * calls lower it. m_first tells Separate whether a comma must come before the next item. Begin and
 * End calls must pair up. Member and BeginArray write a key, so they belong directly inside an
 * object.
 */
#include "tool/json_writer.h"

namespace harkdeck {

std::string JsonText(const nlohmann::ordered_json& value) {
  // An indent of -1 keeps the value on one line, and the replace handler swaps invalid UTF-8
  // rather than throwing.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void CJsonWriter::Separate() {
  m_out << (m_first ? "\n" : ",\n") << std::string(static_cast<std::size_t>(m_depth) * 2, ' ');
  m_first = false;
}

void CJsonWriter::BeginObject() {
  m_out << '{';
  m_first = true;
  ++m_depth;
}

void CJsonWriter::Member(const std::string& key, const nlohmann::ordered_json& value) {
  Separate();
  m_out << JsonText(key) << ": " << JsonText(value);
}

void CJsonWriter::BeginArray(const std::string& key) {
  Separate();
  m_out << JsonText(key) << ": [";
  m_first = true;
  ++m_depth;
}

void CJsonWriter::Element(const nlohmann::ordered_json& value) {
  Separate();
  m_out << JsonText(value);
}

void CJsonWriter::EndArray() {
  --m_depth;
  m_out << '\n' << std::string(static_cast<std::size_t>(m_depth) * 2, ' ') << ']';
  // After a close, the next sibling needs a comma before it.
  m_first = false;
}

void CJsonWriter::EndObject() {
  --m_depth;
  m_out << '\n' << std::string(static_cast<std::size_t>(m_depth) * 2, ' ') << "}\n";
  m_first = false;
}

}  // namespace harkdeck

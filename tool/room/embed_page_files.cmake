# Writes a C++ source that holds the page's files as byte arrays, so the
# program serves its page from wherever it is installed.
# Run: cmake -DOUTPUT=<file.cpp> "-DFILES=<file;...>" -P embed_page_files.cmake
if(NOT OUTPUT OR NOT FILES)
  message(FATAL_ERROR "OUTPUT and FILES must be set")
endif()

set(arrays "")
set(rows "")
set(index 0)
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {\n    ${bytes}};\n")
  string(APPEND rows "      {\"${name}\", Bytes(kFile${index}, sizeof kFile${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated from res/room/ at build time.
#include \"tool/room/page_files.h\"

namespace harkdeck {
namespace {

${arrays}
std::string_view Bytes(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::span<const CPageFile> PageFiles() {
  static const CPageFile kFiles[] = {
${rows}  };
  return kFiles;
}

}  // namespace harkdeck
")
# Rewritten only when it changes, so an unchanged page compiles nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${source}" @ONLY)

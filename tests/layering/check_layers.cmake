cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a layer above its own.
# Run: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
#
# Each row: folder, layer, group. A file may include a header of a lower
# layer, or one of its own group. Layers, bottom up: the format library, the
# seam headers, the recorder, its platform implementations and the tool, and
# what puts it all together or tests it. The platform implementations are each
# a group of their own, so none reaches into another.
set(kLayerTable
    "files              0 files"
    "platform           1 seams"  # only the headers directly in platform/
    "res                1 seams"
    "app                2 core"
    "control            2 core"
    "recording          2 core"
    "playback           2 core"
    "panel              2 core"
    "script             2 core"
    "platform/qt        3 qt"
    "platform/console   3 console"
    "platform/pulse     3 pulse"
    "platform/sim       3 sim"
    "platform/posix     3 posix"
    "tool               3 tool"
    "main               4 top"
    "tests              4 top"
    "bench              4 top"
    "fuzz               4 top")
# The recorder's insides: outside the recorder only its composition and its
# tests see them; a window sees the recorder as platform/window_events.h.
set(kRecorderInsides control/harkdeck_dlg.h)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Sets <out>_LAYER and <out>_GROUP for a path relative to the source tree;
# both empty when no row covers it. The longest folder that holds it wins, and
# the folder platform covers only the files directly in it.
function(classify path out)
  set(layer "")
  set(group "")
  set(best -1)
  get_filename_component(dir "${path}" DIRECTORY)
  foreach(row IN LISTS kLayerTable)
    string(REGEX MATCH "^([^ ]+) +([0-9]) +([a-z]+)$" matched "${row}")
    set(folder "${CMAKE_MATCH_1}")
    if(folder STREQUAL "platform")
      set(covers FALSE)
      if(dir STREQUAL "platform")
        set(covers TRUE)
      endif()
    else()
      string(FIND "${dir}/" "${folder}/" at)
      set(covers FALSE)
      if(at EQUAL 0)
        set(covers TRUE)
      endif()
    endif()
    string(LENGTH "${folder}" length)
    if(covers AND length GREATER best)
      set(best ${length})
      set(layer ${CMAKE_MATCH_2})
      set(group ${CMAKE_MATCH_3})
    endif()
  endforeach()
  set(${out}_LAYER "${layer}" PARENT_SCOPE)
  set(${out}_GROUP "${group}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  if(source MATCHES "^build")
    continue()
  endif()
  classify("${source}" from)
  if(from_LAYER STREQUAL "")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\"" matched "${line}")
    set(header "${CMAKE_MATCH_1}")
    classify("${header}" to)
    if(to_LAYER STREQUAL "")
      string(APPEND faults "${source}: \"${header}\" is in no layer\n")
    elseif(NOT (to_LAYER LESS from_LAYER OR to_GROUP STREQUAL from_GROUP))
      string(APPEND faults
             "${source} (${from_GROUP}) includes \"${header}\" (${to_GROUP}), a layer it may not reach\n")
    elseif(header IN_LIST kRecorderInsides AND NOT from_GROUP MATCHES "^(core|top)$")
      string(APPEND faults "${source} (${from_GROUP}) includes \"${header}\", the recorder's insides\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers:\n${faults}")
endif()

# Writes ${CMAKE_BINARY_DIR}/generated/column_lengths.inc from db/schema.sql: one
# {"table", "column", characters, bytes} entry per text column, VARCHAR(n) holding n characters
# and TEXT 65535 bytes. The service checks stored text against these before it writes, so the
# schema stays the one place where lengths are set. Re-run whenever the schema changes.
set(_schema ${CMAKE_SOURCE_DIR}/db/schema.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_schema})
file(STRINGS ${_schema} _lines)
set(_table "")
set(_entries "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^CREATE TABLE IF NOT EXISTS `([A-Za-z0-9_]+)`")
    set(_table ${CMAKE_MATCH_1})
  elseif(_table AND _line MATCHES "^  `([A-Za-z0-9_]+)` +VARCHAR\\(([0-9]+)\\)")
    string(APPEND _entries "    {\"${_table}\", \"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}, 0},\n")
  elseif(_table AND _line MATCHES "^  `([A-Za-z0-9_]+)` +TEXT[ ,]")
    string(APPEND _entries "    {\"${_table}\", \"${CMAKE_MATCH_1}\", 0, 65535},\n")
  elseif(_line MATCHES "^\\)")
    set(_table "")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/column_lengths.inc
  CONTENT "// Generated from db/schema.sql by cmake/column_lengths.cmake; do not edit.\n${_entries}")

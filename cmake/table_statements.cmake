# Writes ${CMAKE_BINARY_DIR}/generated/table_statements.inc from db/schema.sql: one
# {"table", R"sql(CREATE TABLE ...)sql"} entry per table, the statement as the file has it, so
# that `schema upgrade` makes an optional table exactly as a fresh database gets it.
set(_schema ${CMAKE_SOURCE_DIR}/db/schema.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_schema})
file(STRINGS ${_schema} _lines)
set(_table "")
set(_statement "")
set(_entries "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^CREATE TABLE IF NOT EXISTS `([A-Za-z0-9_]+)`")
    set(_table ${CMAKE_MATCH_1})
    set(_statement "${_line}")
  elseif(_table)
    string(APPEND _statement "\n${_line}")
    if(_line MATCHES "^\\)")
      string(REGEX REPLACE ";$" "" _statement "${_statement}")
      string(APPEND _entries "    {\"${_table}\", R\"sql(${_statement})sql\"},\n")
      set(_table "")
    endif()
  endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/table_statements.inc
  CONTENT "// Generated from db/schema.sql by cmake/table_statements.cmake; do not edit.\n${_entries}")

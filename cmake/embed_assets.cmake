# Embeds static files into the binary with the assembler's .incbin, which is fast to build
# whatever the size of the files. Two tables: the documentation UI (`docs::EmbeddedAssets()`,
# generated/embedded_assets.cpp) and the web app (`webapp::EmbeddedFiles()`,
# generated/web_app_files.cpp). Produces EMBEDDED_ASSET_SOURCES.

# embed_files(<stem> <namespace> <function> <header> <entries...>): each entry is
# "name|path"; writes generated/<stem>.S and generated/<stem>.cpp and appends them to
# EMBEDDED_ASSET_SOURCES.
function(embed_files stem ns func header)
  set(_gen "${CMAKE_BINARY_DIR}/generated")
  file(MAKE_DIRECTORY "${_gen}")
  set(_asm "")
  set(_decl "")
  set(_table "")
  set(_deps "")
  set(_i 0)
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 path)
    list(APPEND _deps "${path}")
    set(_sym "artadvisor_${stem}_${_i}")
    string(APPEND _asm
      "  .section .rodata.${stem}${_i},\"a\"\n"
      "  .global ${_sym}_begin\n"
      "  .global ${_sym}_end\n"
      "  .balign 16\n"
      "${_sym}_begin:\n"
      "  .incbin \"${path}\"\n"
      "${_sym}_end:\n")
    string(APPEND _decl
      "extern \"C\" const unsigned char ${_sym}_begin[];\n"
      "extern \"C\" const unsigned char ${_sym}_end[];\n")
    string(APPEND _table "    {\"${name}\", ${_sym}_begin, ${_sym}_end},\n")
    math(EXPR _i "${_i} + 1")
  endforeach()
  string(APPEND _asm "  .section .note.GNU-stack,\"\",@progbits\n")

  file(CONFIGURE OUTPUT "${_gen}/${stem}.S" CONTENT "${_asm}" @ONLY)
  file(CONFIGURE OUTPUT "${_gen}/${stem}.cpp" CONTENT
"// Generated: static files embedded in the binary.
#include \"${header}\"

${_decl}
namespace ${ns} {
const std::vector<docs::EmbeddedAsset>& ${func}() {
  static const std::vector<docs::EmbeddedAsset> assets = {
${_table}  };
  return assets;
}
}  // namespace ${ns}
" @ONLY)
  set_source_files_properties("${_gen}/${stem}.S" PROPERTIES OBJECT_DEPENDS "${_deps}")
  set(EMBEDDED_ASSET_SOURCES ${EMBEDDED_ASSET_SOURCES} "${_gen}/${stem}.S" "${_gen}/${stem}.cpp"
      PARENT_SCOPE)
endfunction()

set(EMBEDDED_ASSET_SOURCES "")

set(_ui_files swagger-ui.css swagger-ui-bundle.js swagger-ui-standalone-preset.js
              favicon-32x32.png favicon-16x16.png)
set(_assets "")
foreach(f IN LISTS _ui_files)
  if(NOT EXISTS "${SWAGGER_UI_DIR}/${f}")
    message(FATAL_ERROR "swagger-ui-dist not found at ${SWAGGER_UI_DIR}: run scripts/build")
  endif()
  list(APPEND _assets "${f}|${SWAGGER_UI_DIR}/${f}")
endforeach()
foreach(f index.html swagger-initializer.js)
  list(APPEND _assets "${f}|${CMAKE_SOURCE_DIR}/src/docs/assets/${f}")
endforeach()
embed_files(embedded_assets docs EmbeddedAssets "docs/embedded_assets.hpp" ${_assets})

# The web app as Vite built it (scripts/build runs `vite build` into web-app/dist first). The
# glob is checked again at every build, so new content-hashed file names are picked up.
if(NOT EXISTS "${WEB_APP_DIST}/index.html")
  message(FATAL_ERROR "the web app is not built at ${WEB_APP_DIST}: run scripts/build")
endif()
file(GLOB_RECURSE _app_files CONFIGURE_DEPENDS RELATIVE "${WEB_APP_DIST}" "${WEB_APP_DIST}/*")
list(SORT _app_files)
set(_app "")
foreach(f IN LISTS _app_files)
  list(APPEND _app "${f}|${WEB_APP_DIST}/${f}")
endforeach()
embed_files(web_app_files webapp EmbeddedFiles "webapp/embedded_files.hpp" ${_app})

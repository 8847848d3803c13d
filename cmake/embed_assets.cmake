# Embeds the documentation UI files into the binary with the assembler's .incbin, which is
# fast to build whatever the size of the files. Produces EMBEDDED_ASSET_SOURCES and a table
# `docs::kEmbeddedAssets` (generated/embedded_assets.cpp).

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

set(_gen "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${_gen}")
set(_asm "")
set(_decl "")
set(_table "")
set(_deps "")
set(_i 0)
foreach(entry IN LISTS _assets)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  list(APPEND _deps "${path}")
  string(APPEND _asm
    "  .section .rodata.asset${_i},\"a\"\n"
    "  .global artadvisor_asset_${_i}_begin\n"
    "  .global artadvisor_asset_${_i}_end\n"
    "  .balign 16\n"
    "artadvisor_asset_${_i}_begin:\n"
    "  .incbin \"${path}\"\n"
    "artadvisor_asset_${_i}_end:\n")
  string(APPEND _decl
    "extern \"C\" const unsigned char artadvisor_asset_${_i}_begin[];\n"
    "extern \"C\" const unsigned char artadvisor_asset_${_i}_end[];\n")
  string(APPEND _table
    "    {\"${name}\", artadvisor_asset_${_i}_begin, artadvisor_asset_${_i}_end},\n")
  math(EXPR _i "${_i} + 1")
endforeach()
string(APPEND _asm "  .section .note.GNU-stack,\"\",@progbits\n")

file(CONFIGURE OUTPUT "${_gen}/embedded_assets.S" CONTENT "${_asm}" @ONLY)
file(CONFIGURE OUTPUT "${_gen}/embedded_assets.cpp" CONTENT
"// Generated: the documentation UI files embedded in the binary.
#include \"docs/embedded_assets.hpp\"

${_decl}
namespace docs {
const std::vector<EmbeddedAsset>& EmbeddedAssets() {
  static const std::vector<EmbeddedAsset> assets = {
${_table}  };
  return assets;
}
}  // namespace docs
" @ONLY)
set_source_files_properties("${_gen}/embedded_assets.S" PROPERTIES OBJECT_DEPENDS "${_deps}")
set(EMBEDDED_ASSET_SOURCES "${_gen}/embedded_assets.S" "${_gen}/embedded_assets.cpp")

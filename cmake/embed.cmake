# lumapost_embed(TARGET <target> SYMBOL <name> FILE <path>)
# Embeds a file's bytes into <target> with the assembler's .incbin, so large files cost no
# compile time. The file becomes available as `lumapost::embedded::<name>()` (a std::string_view);
# the declaration is written to a generated header `embedded/<name>.h`.
function(lumapost_embed)
  cmake_parse_arguments(E "" "TARGET;SYMBOL;FILE" "" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/generated/embedded)
  file(MAKE_DIRECTORY ${out_dir})
  set(src ${out_dir}/${E_SYMBOL}.cpp)
  file(WRITE ${out_dir}/${E_SYMBOL}.h
"#pragma once\n#include <string_view>\nnamespace lumapost::embedded {\nstd::string_view ${E_SYMBOL}();\n}\n")
  file(WRITE ${src}
"#include \"embedded/${E_SYMBOL}.h\"\n"
"__asm__(\".section .rodata\\n.balign 16\\n.global lp_embed_${E_SYMBOL}_begin\\nlp_embed_${E_SYMBOL}_begin:\\n"
".incbin \\\"${E_FILE}\\\"\\n.global lp_embed_${E_SYMBOL}_end\\nlp_embed_${E_SYMBOL}_end:\\n.byte 0\\n.previous\\n\");\n"
"extern \"C\" const char lp_embed_${E_SYMBOL}_begin[];\nextern \"C\" const char lp_embed_${E_SYMBOL}_end[];\n"
"namespace lumapost::embedded {\nstd::string_view ${E_SYMBOL}() {\n"
"  return {lp_embed_${E_SYMBOL}_begin, static_cast<std::size_t>(lp_embed_${E_SYMBOL}_end - lp_embed_${E_SYMBOL}_begin)};\n}\n}\n")
  set_source_files_properties(${src} PROPERTIES OBJECT_DEPENDS ${E_FILE})
  target_sources(${E_TARGET} PRIVATE ${src})
  target_include_directories(${E_TARGET} PUBLIC ${CMAKE_BINARY_DIR}/generated)
endfunction()

# Turns a text file into a header holding it as a string_view constant.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
string(MAKE_C_IDENTIFIER ${NAME} ident)
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <string_view>\nnamespace tolvik::embedded {\ninline constexpr char ${ident}_bytes[] = {${bytes} '\\0'};\ninline constexpr std::string_view ${ident}{${ident}_bytes, ${size}};\n}\n")

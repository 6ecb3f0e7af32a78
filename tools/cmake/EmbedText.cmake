# Writes a C++ source defining `const char NAME[]` with the bytes of INPUT, NUL-terminated.
# Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DNAMESPACE=... -P EmbedText.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the array into lines of 32 bytes so compilers and editors stay happy.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
     "// Generated from ${INPUT}; do not edit.\nnamespace ${NAMESPACE} {\nextern const char ${NAME}[];\n"
     "const char ${NAME}[] = {\n${bytes}\n0x00};\n}\n")

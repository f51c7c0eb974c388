# cmake -DOUT=FILE -DTARGET=PATH -P write_shortcut.cmake: a shortcut of the phone's shell to PATH,
# the text "<count>#\"PATH\"" with the count of characters after '#', and no line end.
set(command "\"${TARGET}\"")
string(LENGTH "${command}" count)
file(WRITE "${OUT}" "${count}#${command}")

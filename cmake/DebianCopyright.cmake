# Writes the Debian copyright file: the stanzas of packaging/debian/copyright.in followed by the
# licence texts they name, indented as the format asks (a blank line becomes " .").
#   cmake -DTEMPLATE=... -DLICENSE_NAME=MIT -DLICENSE=LICENSE -DOUTPUT=... -P DebianCopyright.cmake
file(READ "${TEMPLATE}" stanzas)
file(STRINGS "${LICENSE}" lines)
set(text "\nLicense: ${LICENSE_NAME}\n")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    string(APPEND text " .\n")
  else()
    string(APPEND text " ${line}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${stanzas}${text}")

# Puts the default settings beside the program unless settings are there already: a fresh build
# speaks at an audible volume, and a user's own settings are never overwritten.
if(NOT EXISTS "${DESTINATION}")
  file(COPY_FILE "${SOURCE}" "${DESTINATION}")
endif()

# tts_add_mandarin_lexicon(<directory>): the target tts_mandarin_lexicon, which converts the
# fetched @pinyin-pro/data tarball and our corrections into <directory>/mandarin-lexicon.bin and
# puts the data's licence text beside it. Shared by the program's build and the fuzz targets.
set(TTS_MANDARIN_DATA_VERSION 1.3.1)
set(TTS_MANDARIN_DATA_TARBALL ${CMAKE_CURRENT_LIST_DIR}/../downloads/pinyin-pro-data-${TTS_MANDARIN_DATA_VERSION}.tgz)

function(tts_add_mandarin_lexicon directory)
  get_filename_component(tarball ${TTS_MANDARIN_DATA_TARBALL} ABSOLUTE)
  if(NOT EXISTS ${tarball})
    message(FATAL_ERROR "The Mandarin lexicon's data is missing: ${tarball}\n"
                        "Run scripts/install-dependencies.sh, which fetches it.")
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(data ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../platform/mandarin/data)
  add_custom_command(
    OUTPUT ${directory}/mandarin-lexicon.bin ${directory}/pinyin-pro-data-LICENSE.txt
    COMMAND Python3::Interpreter ${data}/make-lexicon.py ${tarball} ${data}/corrections.txt
            ${data}/pinyin-pro-data-LICENSE.txt ${directory}/mandarin-lexicon.bin
            ${directory}/pinyin-pro-data-LICENSE.txt
    DEPENDS ${data}/make-lexicon.py ${data}/corrections.txt ${data}/pinyin-pro-data-LICENSE.txt ${tarball}
    COMMENT "Converting the Mandarin lexicon"
    VERBATIM)
  add_custom_target(tts_mandarin_lexicon ALL
    DEPENDS ${directory}/mandarin-lexicon.bin ${directory}/pinyin-pro-data-LICENSE.txt)
endfunction()

# tts_link_runtime_files(<directory> <target>): links into <directory> the files that the speech
# engine looks for beside the running program, the Mandarin lexicon and the render helper, for
# <target>, an executable built into <directory> (a test, a benchmark), which the helper is then
# built before.
function(tts_link_runtime_files directory target)
  file(MAKE_DIRECTORY ${directory})
  foreach(name mandarin-lexicon.bin texttospeech-render)
    file(CREATE_LINK ${PROJECT_BINARY_DIR}/${name} ${directory}/${name} SYMBOLIC)
  endforeach()
  add_dependencies(${target} texttospeech-render)
endfunction()

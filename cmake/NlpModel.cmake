# The tagger's model compiled at build time into a flat image (build/bin/english_tagger.bin)
# from the packaged model files, which stay the source of truth: the program maps the image
# when it was made from the very files of its model folder and reads the files otherwise.
add_executable(nlp_model_compiler tools/nlp_model/main.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/nlp/tagger.cpp ${CMAKE_SOURCE_DIR}/src/platform/nlp/tokenizer.cpp)
target_include_directories(nlp_model_compiler PRIVATE ${CMAKE_SOURCE_DIR}/src ${TOLVEX_GENERATED_DIR})
target_link_libraries(nlp_model_compiler PRIVATE Qt6::Core)

set(TOLVEX_TAGGER_IMAGE ${CMAKE_BINARY_DIR}/bin/english_tagger.bin)
set(model_dir "${S_TAGGER_DIR}")
set(model_files ${model_dir}/tags.yml ${model_dir}/words.yml ${model_dir}/unknown.yml)
set(model_depends nlp_model_compiler)
foreach(f IN LISTS model_files)
  if(EXISTS ${f})
    list(APPEND model_depends ${f})
  endif()
endforeach()
add_custom_command(OUTPUT ${TOLVEX_TAGGER_IMAGE}
  COMMAND nlp_model_compiler ${model_dir} ${TOLVEX_TAGGER_IMAGE}
  DEPENDS ${model_depends}
  COMMENT "Compiling the English tagger model"
  VERBATIM)
add_custom_target(english_tagger_model ALL DEPENDS ${TOLVEX_TAGGER_IMAGE})
add_dependencies(platform english_tagger_model)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/nlp/tagger.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TOLVEX_TAGGER_IMAGE="${TOLVEX_TAGGER_IMAGE}")
install(FILES ${TOLVEX_TAGGER_IMAGE} DESTINATION bin OPTIONAL)

# The converter's tests read what it wrote with python-docx and LibreOffice (the shared
# oracle helpers of the .docx layer's tests) and read LibreOffice's PDFs with poppler-qt6.
target_sources(test_word_export PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/docx_helpers.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/platform/package_oracle_helpers.cpp)
target_include_directories(test_word_export PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform)
if(NOT TARGET PkgConfig::POPPLER_QT6)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
endif()
target_link_libraries(test_word_export PRIVATE Qt6::Gui PkgConfig::POPPLER_QT6)

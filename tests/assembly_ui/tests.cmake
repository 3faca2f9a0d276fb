# The end-to-end test over every sheet type converts its documents with LibreOffice and reads
# the PDFs with poppler-qt6: the shared oracle helpers of the .docx layer's tests.
target_sources(test_assembly_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/docx_helpers.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/platform/package_oracle_helpers.cpp)
target_include_directories(test_assembly_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform)
if(NOT TARGET PkgConfig::POPPLER_QT6)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
endif()
target_link_libraries(test_assembly_ui PRIVATE Qt6::Gui PkgConfig::POPPLER_QT6)

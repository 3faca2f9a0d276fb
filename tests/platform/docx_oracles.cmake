# The .docx layer's oracle helpers (python-docx, LibreOffice, PDFs read with poppler-qt6)
# compiled into the test executable of the folder whose tests.cmake includes this file.
target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/docx_helpers.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/platform/package_oracle_helpers.cpp)
target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform)
if(NOT TARGET PkgConfig::POPPLER_QT6)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
endif()
target_link_libraries(test_${name} PRIVATE Qt6::Gui PkgConfig::POPPLER_QT6)

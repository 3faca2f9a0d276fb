# The .docx tests read the PDFs LibreOffice makes of our documents with poppler-qt6.
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(test_${name} PRIVATE PkgConfig::POPPLER_QT6)

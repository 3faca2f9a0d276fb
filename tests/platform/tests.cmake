# The .docx tests make PNG pictures (Qt Gui's QImage) and read the PDFs LibreOffice makes
# of our documents with poppler-qt6.
if(NOT TARGET PkgConfig::POPPLER_QT6)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
endif()
target_link_libraries(test_${name} PRIVATE Qt6::Gui PkgConfig::POPPLER_QT6)

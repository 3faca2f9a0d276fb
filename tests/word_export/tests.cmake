# The converter's tests read what it wrote with python-docx and LibreOffice (the shared
# oracle helpers of the .docx layer's tests) and read LibreOffice's PDFs with poppler-qt6.
include(${CMAKE_SOURCE_DIR}/tests/platform/docx_oracles.cmake)

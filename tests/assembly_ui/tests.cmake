# The end-to-end test over every sheet type converts its documents with LibreOffice and reads
# the PDFs with poppler-qt6: the shared oracle helpers of the .docx layer's tests.
include(${CMAKE_SOURCE_DIR}/tests/platform/docx_oracles.cmake)

#include "convert/excel/file/FileOpener.h"

#include "convert/excel/xlsx/XlsxReader.h"

namespace sw::excel::file {

std::vector<Reader> standardReaders()
{
    return {
        {"Office Open XML workbook",
         [](Container container, const std::string& path) {
             return container == Container::Zip && xlsx::isXlsxPackage(path);
         },
         xlsx::openXlsxWorkbook},
        // An encrypted workbook is an OLE2 file; the .xlsx reader names it as password-protected.
        {"encrypted Office Open XML workbook",
         [](Container container, const std::string&) { return container == Container::Ole2; },
         xlsx::openXlsxWorkbook},
    };
}

} // namespace sw::excel::file

#include "convert/excel/file/FileOpener.h"

#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/csv/TextReader.h"
#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/ods/OdsReader.h"
#include "convert/excel/xls/XlsReader.h"
#include "convert/excel/xlsb/XlsbReader.h"
#include "convert/excel/xlsx/XlsxReader.h"

namespace sw::excel::file {
namespace {

// The renderer is a member before the opener that refers to it.
class StandardOpener final : public WorkbookOpener {
public:
    StandardOpener() : m_opener(m_renderer, standardReaders()) {}
    [[nodiscard]] std::unique_ptr<Workbook> open(const std::string& path) override
    {
        return m_opener.open(path);
    }

private:
    numfmt::Renderer m_renderer;
    FileOpener m_opener;
};

} // namespace

std::unique_ptr<WorkbookOpener> standardOpener()
{
    return std::make_unique<StandardOpener>();
}

std::vector<Reader> standardReaders()
{
    return {
        {"Office Open XML workbook",
         [](Container container, const std::string& path) {
             return container == Container::Zip && xlsx::isXlsxPackage(path);
         },
         xlsx::openXlsxWorkbook},
        {"Excel binary workbook",
         [](Container container, const std::string& path) {
             return container == Container::Zip && xlsb::isXlsbPackage(path);
         },
         xlsb::openXlsbWorkbook},
        {"OpenDocument spreadsheet",
         [](Container container, const std::string& path) {
             return container == Container::Zip && ods::isOdsPackage(path);
         },
         ods::openOdsWorkbook},
        // Excel 5.0-2003 in a compound file; Excel 2.x-4.0 files are bare records, found by
        // their first record whatever the file is called. Other files named .xls or .xlw go
        // to this reader too, which explains what they are not.
        {"legacy Excel workbook",
         [](Container container, const std::string& path) {
             return container == Container::Ole2
                        ? xls::isXlsFile(path)
                        : container == Container::Other &&
                              (xls::isXlsFile(path) || common::lowerExtension(path) == ".xls" ||
                               common::lowerExtension(path) == ".xlw");
         },
         xls::openXlsWorkbook},
        // Any other compound file may be an encrypted workbook; the .xlsx reader names it so.
        {"encrypted Office Open XML workbook",
         [](Container container, const std::string&) { return container == Container::Ole2; },
         xlsx::openXlsxWorkbook},
        {"text file",
         [](Container container, const std::string& path) {
             return container == Container::Other && csv::isTextWorkbookName(path);
         },
         csv::openTextWorkbook},
    };
}

} // namespace sw::excel::file

/*
 * Builds the zip entries of a small workbook package from the texts given to WorkbookBuilder. The
 * chained setters only record a sheet list, the workbook head, and the styles and shared-strings
 * texts. parts() then emits the content types, the package relationships, one part per sheet, the
 * optional styles and shared-strings parts, the workbook and its relationships. A sheet's position
 * in the list fixes its sheetId, relationship id and part number, and write zips whatever parts()
 * returns.
 */
#include "TestPackage.h"

namespace sw::xlsx::test {

// The rows go inside <sheetData> of a worksheet whose default namespace is the transitional main
// one.
WorkbookBuilder& WorkbookBuilder::worksheet(const std::string& name, const std::string& rows,
                                            const std::string& state)
{
    m_sheets.push_back(
        {name,
         std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>",
         state});
    return *this;
}

WorkbookBuilder& WorkbookBuilder::worksheetXml(const std::string& name, const std::string& xml)
{
    m_sheets.push_back({name, xml, ""});
    return *this;
}

// An empty XML text is the chart sheet marker that parts() tests for, so a worksheetXml given
// empty text becomes a chart sheet too.
WorkbookBuilder& WorkbookBuilder::chartsheet(const std::string& name)
{
    m_sheets.push_back({name, "", ""});
    return *this;
}

// Each call replaces the head, so only the last one reaches the workbook part.
WorkbookBuilder& WorkbookBuilder::workbookHead(const std::string& xml)
{
    m_head = xml;
    return *this;
}

WorkbookBuilder& WorkbookBuilder::styles(const std::string& xml)
{
    m_styles = xml;
    // The flag, not the text, decides whether the part exists, so styles("") still writes an empty
    // <styleSheet>.
    m_hasStyles = true;
    return *this;
}

WorkbookBuilder& WorkbookBuilder::sharedStrings(const std::string& xml)
{
    m_sharedStrings = xml;
    m_hasSharedStrings = true;
    return *this;
}

Parts WorkbookBuilder::parts() const
{
    const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts parts;
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                       "Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    parts.emplace_back(
        "_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            relType +
            "officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    std::string sheets;
    std::string rels;
    // Position i+1 gives the sheetId, rId and part number alike, and chart sheets and worksheets
    // share that count: adding a worksheet, a chart sheet and a worksheet writes
    // worksheets/sheet1.xml, chartsheets/sheet2.xml and worksheets/sheet3.xml.
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const Sheet& sheet = m_sheets[i];
        const std::string id = "rId" + std::to_string(i + 1);
        // A state attribute is written only for a non-empty state.
        sheets += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" +
                  id + "\"" + (sheet.state.empty() ? "" : " state=\"" + sheet.state + "\"") + "/>";
        if (sheet.xml.empty()) {
            rels += "<Relationship Id=\"" + id + "\" Type=\"" + relType +
                    "chartsheet\" Target=\"chartsheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
            parts.emplace_back("xl/chartsheets/sheet" + std::to_string(i + 1) + ".xml",
                               std::string("<chartsheet xmlns=\"") + kMainNs + "\"/>");
        } else {
            rels += "<Relationship Id=\"" + id + "\" Type=\"" + relType +
                    "worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
            parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet.xml);
        }
    }
    if (m_hasStyles) {
        // rIdS and rIdT cannot clash with the numbered rId ids of the sheets.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relType + "styles\" Target=\"styles.xml\"/>";
        parts.emplace_back("xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMainNs + "\">" + m_styles +
                                                "</styleSheet>");
    }
    if (m_hasSharedStrings) {
        rels +=
            "<Relationship Id=\"rIdT\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml",
                           std::string("<sst xmlns=\"") + kMainNs + "\">" + m_sharedStrings + "</sst>");
    }
    // Written after the loop, since <sheets> needs the accumulated entries; the head goes before
    // <sheets>.
    parts.emplace_back("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMainNs +
                                              "\" xmlns:r=\"" + kRelNs + "\">" + m_head + "<sheets>" +
                                              sheets + "</sheets></workbook>");
    parts.emplace_back(
        "xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
            "</Relationships>");
    return parts;
}

} // namespace sw::xlsx::test

#include "convert/excel/xlsx/detail/SheetParser.h"

#include "convert/excel/common/ReadAhead.h"
#include "convert/excel/xlsx/detail/SheetScanner.h"
#include "convert/excel/xlsx/detail/Xml.h"

namespace sw::xlsx::detail {
namespace {

// Hands expat's events for SpreadsheetML elements to a SheetBuilder.
class ExpatSheetHandler final : public XmlHandler {
public:
    explicit ExpatSheetHandler(SheetBuilder& builder) : m_builder(builder) {}

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!isSpreadsheetNamespace(name.uri))
            return;
        m_builder.start(sheetElement(name.local), Attributes{attributes});
    }
    void endElement(const XmlName& name) override
    {
        if (isSpreadsheetNamespace(name.uri))
            m_builder.end(sheetElement(name.local));
    }
    void characters(std::string_view text) override { m_builder.characters(text); }

private:
    struct Attributes {
        const char** list;
        [[nodiscard]] std::optional<std::string_view> get(std::string_view name) const
        {
            const char* value = attribute(list, name);
            return value ? std::optional<std::string_view>(value) : std::nullopt;
        }
    };
    SheetBuilder& m_builder;
};

} // namespace

void readWorksheetXml(ByteSource& source, const std::string& part, const SheetContext& context,
                      SheetContent& content, SheetXml reader)
{
    SheetBuilder builder(part, context, content);
    if (reader == SheetXml::Scanner) {
        SheetScanner scanner(source, part, builder);
        if (scanner.run())
            return;
        // Not UTF-8: expat knows the other encodings.
        excel::common::ReplaySource replay(scanner.buffered(), source);
        ExpatSheetHandler handler(builder);
        parseXml(replay, part, handler);
        builder.finish();
        return;
    }
    ExpatSheetHandler handler(builder);
    parseXml(source, part, handler);
    builder.finish();
}

void readWorksheet(const ZipPackage& package, const std::string& part, const SheetContext& context,
                   SheetContent& content)
{
    ZipPackage::Reader reader(package, part);
    excel::common::readPossiblyAhead(reader, reader.declaredSize(), [&](ByteSource& bytes) {
        readWorksheetXml(bytes, part, context, content);
    });
}

} // namespace sw::xlsx::detail

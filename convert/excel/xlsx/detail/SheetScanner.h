// A purpose-built reader of worksheet XML in UTF-8: the hot path of reading a workbook. It
// hands SpreadsheetML elements straight to a SheetBuilder, without building names or
// attribute lists for expat-style callbacks, and takes the usual form of a cell in one go.
#pragma once

#include "convert/excel/common/XmlScanner.h"

#include <string>
#include <string_view>

namespace sw::xlsx::detail {

using excel::common::ByteSource;
class SheetBuilder;

// Reads one worksheet part from `source` and feeds `builder`; XmlScanner reads the XML,
// every form of it and every fault.
//
//   SheetScanner scanner(reader, "xl/worksheets/sheet1.xml", builder);
//   if (!scanner.run())
//       ... // another encoding: parse scanner.buffered() and the rest of reader with expat
class SheetScanner final : public excel::common::XmlScanner {
public:
    SheetScanner(ByteSource& source, const std::string& part, SheetBuilder& builder);

private:
    struct AttributeView;

    uint32_t startElement(std::string_view local, const Binding* ns) override;
    void endElement(std::string_view local, const Binding* ns, uint32_t kept) override;
    [[nodiscard]] bool capturing() const override;
    void characters(std::string_view text) override;
    void finished() override;
    [[nodiscard]] bool fastElement() override;
    [[nodiscard]] uint8_t namespaceKind(std::string_view uri) const override;

    [[nodiscard]] bool plainCell();

    SheetBuilder& m_builder;
    std::string m_valueScratch[4];
};

} // namespace sw::xlsx::detail

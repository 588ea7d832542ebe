#include "convert/excel/common/StoredSheet.h"

#include "convert/excel/common/BiffValues.h"
#include "convert/excel/common/ReadErrors.h"

#include <algorithm>

namespace sw::excel::common {

const SheetContent& StoredSheet::content() const
{
    if (!m_content) {
        auto content = std::make_unique<SheetContent>();
        readSheetOrExplain(m_book.path, name(), [&] { m_read(*content); });
        m_content = std::move(content);
    }
    return *m_content;
}

excel::Range StoredSheet::UsedRange()
{
    return usedRange(content().cells.bounds());
}

std::vector<excel::CellArea> StoredSheet::mergedAreas() const
{
    return content().merged;
}

std::string_view StoredSheet::text(const StoredCell& cell) const
{
    const auto id = static_cast<uint32_t>(cell.payload);
    return cell.kind == CellKind::SharedText ? m_book.strings.get(id) : m_content->strings.get(id);
}

excel::CellValue StoredSheet::value(const StoredCell& cell) const
{
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Bool:
        return cell.payload != 0;
    case CellKind::SharedText:
    case CellKind::SheetText:
        return std::string(text(cell));
    case CellKind::Error:
        return excel::ErrorCode{std::string(errorText(static_cast<uint8_t>(cell.payload)))};
    default:
        return cellNumber(cell);
    }
}

void StoredSheet::renderCell(const StoredCell& cell, std::string& out) const
{
    const excel::FormatHandle& format = m_book.formats.compiled(cell.format, *m_book.renderer);
    switch (cell.kind) {
    case CellKind::Empty:
        out.clear();
        break;
    case CellKind::SharedText:
    case CellKind::SheetText:
        m_book.renderer->renderText(text(cell), format, m_book.dates, out);
        break;
    case CellKind::Bool:
    case CellKind::Error:
        m_book.renderer->renderInto(value(cell), format, m_book.dates, out);
        break;
    default:
        m_book.renderer->renderNumber(cellNumber(cell), format, m_book.dates, out);
        break;
    }
}

void StoredSheet::fillCell(const StoredCell& stored, excel::Cell& cell, bool withText) const
{
    switch (stored.kind) {
    case CellKind::Empty:
        cell.value = std::monostate{};
        break;
    case CellKind::SharedText:
    case CellKind::SheetText:
        // A row's cells are read into the same objects row after row: keep their buffers.
        if (auto* reused = std::get_if<std::string>(&cell.value))
            reused->assign(text(stored));
        else
            cell.value.emplace<std::string>(text(stored));
        break;
    default:
        cell.value = value(stored);
        break;
    }
    cell.numberFormat = m_book.formats.code(stored.format);
    if (withText)
        renderCell(stored, cell.text);
    else
        cell.text.clear();
}

namespace {

// Every stored cell of columns first..last of one row, in column order, with its place from 0.
template <class Visit>
void visitRow(CellStore::RowCursor cursor, int32_t firstColumn, int32_t lastColumn, Visit visit)
{
    StoredCell cell;
    while (cursor.next(cell)) {
        if (cell.column > lastColumn)
            break;
        if (cell.column >= firstColumn)
            visit(cell, static_cast<size_t>(cell.column - firstColumn));
    }
}

} // namespace

excel::Cell StoredSheet::cell(int32_t row, int32_t column) const
{
    const auto found = content().cells.find(row, column);
    excel::Cell result;
    if (found)
        fillCell(*found, result, true);
    return result;
}

std::string StoredSheet::cellText(int32_t row, int32_t column) const
{
    const auto found = content().cells.find(row, column);
    std::string text;
    if (found)
        renderCell(*found, text);
    return text;
}

void StoredSheet::rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn,
                           std::vector<excel::Cell>& cells) const
{
    fillRow(row, firstColumn, lastColumn, cells, true);
}

void StoredSheet::rowValues(int32_t row, int32_t firstColumn, int32_t lastColumn,
                            std::vector<excel::Cell>& cells) const
{
    fillRow(row, firstColumn, lastColumn, cells, false);
}

void StoredSheet::fillRow(int32_t row, int32_t firstColumn, int32_t lastColumn, std::vector<excel::Cell>& cells,
                          bool withTexts) const
{
    const CellStore& store = content().cells;
    cells.resize(lastColumn >= firstColumn ? static_cast<size_t>(lastColumn - firstColumn) + 1 : 0);
    // Each cell is set once: stored ones filled, the ones between and after them emptied.
    size_t next = 0;
    const auto emptyUpTo = [&](size_t end) {
        for (; next < end; ++next) {
            excel::Cell& cell = cells[next];
            cell.value = std::monostate{};
            cell.numberFormat = "General";
            cell.text.clear();
        }
    };
    visitRow(store.row(row), firstColumn, lastColumn, [&](const StoredCell& stored, size_t at) {
        emptyUpTo(at);
        fillCell(stored, cells[at], withTexts);
        next = std::max(next, at + 1);
    });
    emptyUpTo(cells.size());
}

void StoredSheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                           std::vector<std::string>& texts) const
{
    const CellStore& store = content().cells;
    clearRowTexts(texts, firstColumn, lastColumn);
    visitRow(store.row(row), firstColumn, lastColumn,
             [&](const StoredCell& cell, size_t at) { renderCell(cell, texts[at]); });
}

bool StoredSheet::shareRowTexts() const
{
    // What rowTexts would set up on first use is set up now; after that it only reads the
    // cells, the strings and the compiled formats, and the renderer keeps nothing of a call.
    (void)content();
    m_book.formats.compileAll(*m_book.renderer);
    return true;
}

StoredWorkbook::StoredWorkbook(std::unique_ptr<BookCells> book)
    : TabbedWorkbook(fileNameOf(book->path)), m_book(std::move(book))
{
    setFormats(*m_book->renderer, m_book->dates);
}

} // namespace sw::excel::common

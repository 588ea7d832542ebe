#include "convert/excel/common/StoredSheet.h"

#include "convert/excel/common/BiffValues.h"
#include "convert/excel/common/ReadErrors.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace sw::excel::common {

// A read on a thread of its own: the content it fills, its rows as they come, and its end.
// The content and the row table are the reading thread's until the walk's side has taken
// the news to the end (RowsAsRead::finish()), which waits for that thread.
struct StoredSheet::Reading {
    SheetContent content;
    RowTable table;
    RowNewsPipeline news;
    RowsAsRead rows{news, table}; // the walk's side
    std::exception_ptr failure;   // what the read threw, once finished

    // Starts reading `sheet`: the thread gets the content and the table it fills, made before it.
    explicit Reading(const StoredSheet& sheet)
        : news(RowNewsPipeline::kUnbounded,
               [this, &sheet](RowNewsPipeline::Feed& feed) { sheet.readPublishing(feed, content, table); })
    {
    }

    // The whole content, once read; rethrows what the read threw.
    const SheetContent& wait()
    {
        if (!rows.finished())
            failure = rows.finish();
        if (failure)
            std::rethrow_exception(failure);
        return content;
    }
};

StoredSheet::StoredSheet(BookCells& book, std::string name, SheetRead read, DeclaresArea declares)
    : SheetBase(std::move(name)), m_book(book), m_read(std::move(read)), m_declares(declares)
{
}

StoredSheet::~StoredSheet()
{
    stopReading();
}

void StoredSheet::stopReading()
{
    if (m_reading)
        m_reading->news.stop();
}

std::optional<excel::CellArea> StoredSheet::readWhileWalking()
{
    if (m_declares == DeclaresArea::No || m_content || m_reading)
        return std::nullopt;
    std::unique_ptr<Reading> reading;
    try {
        reading = std::make_unique<Reading>(*this);
    } catch (const std::system_error&) {
        return std::nullopt; // no thread to be had: the sheet is read on first use, as usual
    }
    m_reading = std::move(reading);
    const std::optional<UsedBounds> declared = m_reading->rows.declared();
    if (!declared)
        return std::nullopt;
    return excel::CellArea{declared->firstRow, declared->firstColumn, declared->lastRow,
                           declared->lastColumn};
}

void StoredSheet::readPublishing(RowNewsPipeline::Feed& news, SheetContent& content, RowTable& table) const
{
    RowFeed feed(news, table);
    content.cells.publishTo(&feed);
    readSheetOrExplain(m_book.path, name(), [&] { m_read(content); });
    content.cells.publishTo(nullptr);
}

bool StoredSheet::rowsServedHold() const
{
    if (!m_reading)
        return true;
    if (!m_reading->rows.finished())
        m_reading->failure = m_reading->rows.finish();
    return m_reading->rows.servedRowsHold();
}

const SheetContent& StoredSheet::content() const
{
    if (m_reading)
        return m_reading->wait();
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
    return cell.kind == CellKind::SharedText ? m_book.strings.get(id) : content().strings.get(id);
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

void StoredSheet::fillRow(int32_t row, int32_t firstColumn, int32_t lastColumn,
                          std::vector<excel::Cell>& cells, bool withTexts) const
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
    clearRowTexts(texts, firstColumn, lastColumn);
    if (m_reading && !m_reading->rows.finished() && rowTextsAsRead(row, firstColumn, lastColumn, texts))
        return;
    const CellStore& store = content().cells;
    visitRow(store.row(row), firstColumn, lastColumn,
             [&](const StoredCell& cell, size_t at) { renderCell(cell, texts[at]); });
}

bool StoredSheet::rowTextsAsRead(int32_t row, int32_t firstColumn, int32_t lastColumn,
                                 std::vector<std::string>& texts) const
{
    if (!m_reading->rows.waitFor(row))
        return false;
    CellStore::RowCursor cursor = m_reading->rows.row(row);
    StoredCell cell;
    while (cursor.next(cell) && cell.column <= lastColumn) {
        if (cell.kind == CellKind::SheetText) {
            // The sheet's own strings are still being added to: this row waits for them.
            clearRowTexts(texts, firstColumn, lastColumn);
            return false;
        }
        if (cell.column >= firstColumn)
            renderCell(cell, texts[static_cast<size_t>(cell.column - firstColumn)]);
    }
    return true;
}

bool StoredSheet::prepareRowTextsForThreads()
{
    // A sheet being read on its own thread serves its rows as they come to one thread at a
    // time. Else what rowTexts would set up on first use is set up now; after that it only
    // reads the cells, the strings and the compiled formats, and the renderer keeps nothing of
    // a call.
    if (m_reading && !m_reading->rows.finished())
        return false;
    (void)content();
    m_book.formats.compileAll(*m_book.renderer);
    return true;
}

StoredWorkbook::StoredWorkbook(std::unique_ptr<BookCells> book)
    : TabbedWorkbook(fileNameOf(book->path)), m_book(std::move(book))
{
    setFormats(*m_book->renderer, m_book->dates);
}

StoredWorkbook::~StoredWorkbook()
{
    // Reads on threads of their own use the book, which goes first.
    for (StoredSheet* sheet : m_storedSheets)
        sheet->stopReading();
}

} // namespace sw::excel::common

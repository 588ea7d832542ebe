// The workbook and worksheet objects every binary and XML reader hands out: the reader
// parses its format into a CellStore per sheet, and these serve the cells from there, with
// their values, format codes and the texts the workbook's renderer shows for them.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/common/NumberFormats.h"
#include "convert/excel/common/SheetCells.h"
#include "convert/excel/common/StringPool.h"
#include "convert/excel/common/TabbedWorkbook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sw::excel::common {

// What every sheet of one workbook shares: the file, its number formats and strings, its
// date system and the renderer that shows its cells. Readers derive from it to keep their
// container open while sheets are read on first use.
struct BookCells {
    explicit BookCells(std::string path) : path(std::move(path)) {}
    virtual ~BookCells() = default;
    BookCells(const BookCells&) = delete;
    BookCells& operator=(const BookCells&) = delete;

    std::string path;
    NumberFormats formats;
    StringPool strings; // SharedText ids
    excel::DateSystem dates = excel::DateSystem::Date1900;
    const excel::TextRenderer* renderer = nullptr;
};

// What reading one worksheet gives.
struct SheetContent {
    CellStore cells;
    StringPool strings; // SheetText ids
    std::vector<excel::CellArea> merged;
};

// Reads one worksheet's part of the file into its content (and calls cells.finish()).
// Throws FileError for a fault of the file.
using SheetRead = std::function<void(SheetContent&)>;

// Whether a sheet's read declares the area it uses before its rows (and leaves the book's
// formats and strings as they are), so that its rows can be walked as they are read.
enum class DeclaresArea : bool { No, Yes };

// A worksheet whose cells are read on first use.
class StoredSheet final : public SheetBase {
public:
    StoredSheet(BookCells& book, std::string name, SheetRead read, DeclaresArea declares = DeclaresArea::No);
    ~StoredSheet() override;
    StoredSheet(const StoredSheet&) = delete;
    StoredSheet& operator=(const StoredSheet&) = delete;

    [[nodiscard]] excel::Range UsedRange() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<excel::Cell>& cells) const override;
    void rowValues(int32_t row, int32_t firstColumn, int32_t lastColumn,
                   std::vector<excel::Cell>& cells) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;
    [[nodiscard]] bool prepareRowTextsForThreads() override;
    [[nodiscard]] std::vector<excel::CellArea> mergedAreas() const override;
    [[nodiscard]] std::optional<excel::CellArea> readWhileWalking() override;
    [[nodiscard]] bool rowsServedHold() const override;
    // Ends a read on a thread of its own early and waits for it: the book's container is closed next.
    void stopReading();

private:
    struct Reading;

    const SheetContent& content() const;
    // On the reading thread: reads the sheet into `content`, telling the walk its rows through
    // `news` as they are added to `table`.
    void readPublishing(RowNewsPipeline::Feed& news, SheetContent& content, RowTable& table) const;
    // The texts of a row from the cells read so far; false when the row must wait for the
    // whole sheet.
    bool rowTextsAsRead(int32_t row, int32_t firstColumn, int32_t lastColumn,
                        std::vector<std::string>& texts) const;
    [[nodiscard]] std::string_view text(const StoredCell& cell) const;
    [[nodiscard]] excel::CellValue value(const StoredCell& cell) const;
    // Replaces `out` with the displayed text of a stored cell.
    void renderCell(const StoredCell& cell, std::string& out) const;
    // Value and format code of a stored cell, and its displayed text `withText` (else none).
    void fillCell(const StoredCell& stored, excel::Cell& cell, bool withText) const;
    // Columns first..last of a row into `cells`, reusing what they hold.
    void fillRow(int32_t row, int32_t firstColumn, int32_t lastColumn, std::vector<excel::Cell>& cells,
                 bool withTexts) const;

    BookCells& m_book;
    SheetRead m_read;
    DeclaresArea m_declares;
    mutable std::unique_ptr<SheetContent> m_content; // null until read, unless m_reading reads it
    std::unique_ptr<Reading> m_reading;              // the read on a thread of its own
};

// The sheets refer to the workbook's cells, which the base's sheet list outlives; their
// destructors do not touch them.
class StoredWorkbook final : public TabbedWorkbook {
public:
    // The book's formats, date system and renderer must be set: they are read from here on.
    explicit StoredWorkbook(std::unique_ptr<BookCells> book);
    ~StoredWorkbook() override;
    StoredWorkbook(const StoredWorkbook&) = delete;
    StoredWorkbook& operator=(const StoredWorkbook&) = delete;

    // Adds a worksheet behind the other sheets, read by `read` on first use.
    void addStoredSheet(std::string name, SheetRead read, DeclaresArea declares = DeclaresArea::No)
    {
        auto sheet = std::make_unique<StoredSheet>(*m_book, std::move(name), std::move(read), declares);
        m_storedSheets.push_back(sheet.get());
        addSheet(std::move(sheet));
    }

private:
    std::unique_ptr<BookCells> m_book;
    std::vector<StoredSheet*> m_storedSheets; // owned by the base's sheet list
};

} // namespace sw::excel::common

// A worksheet as the walkers see it: used range, selection, name and cells.
#pragma once

#include "convert/excel/Cell.h"
#include "convert/excel/Range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sw::excel {

// A rectangle of cells, 1-based, first and last included.
struct CellArea {
    int32_t firstRow = 1;
    int32_t firstColumn = 1;
    int32_t lastRow = 1;
    int32_t lastColumn = 1;

    bool operator==(const CellArea&) const = default;
};

class Worksheet {
public:
    virtual ~Worksheet() = default;

    // The tab name.
    [[nodiscard]] virtual std::string name() const = 0;

    // The rectangle from the first to the last used cell (a cell with a value or a style of
    // its own); A1 for an empty sheet. Throws ServerError for a sheet without cells (a chart).
    [[nodiscard]] virtual Range UsedRange() = 0;

    // Makes this the selected sheet. Throws ServerError when the sheet cannot be selected.
    virtual void Select() = 0;

    // The single cell at (row, column), both 1-based. Throws ServerError outside the sheet.
    [[nodiscard]] Range Cells(int32_t row, int32_t column);

    // Value, format and displayed text of one cell; an empty Cell where nothing is stored.
    // Coordinates are inside the sheet (callers check them).
    [[nodiscard]] virtual Cell cell(int32_t row, int32_t column) const = 0;

    // The displayed text of one cell. Readers override it when they can skip the rest.
    [[nodiscard]] virtual std::string cellText(int32_t row, int32_t column) const;

    // Replaces `texts` with the displayed texts of columns first..last of one row. The
    // walkers read through this; readers override it to fetch a row at once.
    virtual void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                          std::vector<std::string>& texts) const;
    // Sets up now what rowTexts would set up on its first calls (reading the cells, compiling
    // the formats), so that several threads may call it at once from here on; false when it
    // serves one thread at a time, as by default.
    [[nodiscard]] virtual bool prepareRowTextsForThreads() { return false; }

    // Replaces `cells` with value, format and text of columns first..last of one row: what the
    // walkers read when a table needs more than the texts (empty cells, errors, types).
    virtual void rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn,
                          std::vector<Cell>& cells) const;

    // The same with value and format only: a reader may leave the texts empty, to skip
    // rendering them where only the values count (a column's type).
    virtual void rowValues(int32_t row, int32_t firstColumn, int32_t lastColumn,
                           std::vector<Cell>& cells) const
    {
        rowCells(row, firstColumn, lastColumn, cells);
    }

    // Starts reading the cells on a thread of their own, so that a walk may write the first rows
    // while later ones are still being read, and gives the area the sheet declares it uses.
    // From then on rowTexts serves each row as soon as it is read, to one thread at a time,
    // and UsedRange() waits for the whole sheet: its bounds, which may differ from the declared
    // ones. None when the sheet cannot be read so (read already, or declaring no area).
    [[nodiscard]] virtual std::optional<CellArea> readWhileWalking() { return std::nullopt; }
    // After such a walk and UsedRange(): whether every row rowTexts served while reading is the
    // row the sheet holds now (a row that came out of order may have changed one, or filled a
    // row served as empty).
    [[nodiscard]] virtual bool rowsServedHold() const { return true; }

    // The merged areas of the sheet, each shown as one cell holding its top-left cell's value.
    [[nodiscard]] virtual std::vector<CellArea> mergedAreas() const { return {}; }
};

// A chart sheet: it has a name and can be active, but holds no cells.
class ChartSheet final : public Worksheet {
public:
    explicit ChartSheet(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] Range UsedRange() override;
    void Select() override {}
    [[nodiscard]] Cell cell(int32_t row, int32_t column) const override;

private:
    std::string m_name;
};

} // namespace sw::excel

// The results list's rows: SQL lines kept as UTF-8 back to back in blocks of about
// kBlockBytes, every block but the last deflated (zlib), with an offset per line. A million
// INSERT lines take about a third of their text, and no block is ever copied to grow. Views get
// QStrings made on demand for the rows they show; reading a row inflates its block once.
#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sw::results {

class ResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // `blockBytes`: how much text the last block gathers before it is deflated.
    explicit ResultsModel(QObject* parent = nullptr, size_t blockBytes = kBlockBytes);

    // Adds a line after the last one. Views learn of added lines at the next publish(), so a
    // long run does not make them update once per line.
    void append(std::string_view line);
    // Tells views about every line appended since the last publish.
    void publish();
    // Removes every line at once.
    void clear();
    // Removes one line (0-based); the others keep their order.
    void removeLine(int row);
    // Removes every line from line `kept` (0-based) on, published or not: a run takes back the
    // lines of a workbook that failed.
    void truncate(size_t kept);
    // Every line, published or not.
    [[nodiscard]] size_t lineCount() const { return m_starts.size() - 1; }

    // The lines views know of; lines appended but not yet published are not counted.
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setHeading(const QString& heading);

    // The UTF-8 text of a published line (0-based). The view stays valid until the model
    // changes or another line is read.
    [[nodiscard]] std::string_view line(int row) const;

    static constexpr size_t kBlockBytes = 256 * 1024;

private:
    // Lines [firstLine, the next block's firstLine) deflated.
    struct Block {
        size_t firstLine;
        std::string deflated;
    };
    // The block holding `line`, which comes before m_tailFirstLine.
    [[nodiscard]] size_t blockOf(size_t line) const;
    // The text of the lines of block `index`, inflated once for consecutive reads.
    [[nodiscard]] const std::string& inflated(size_t index) const;
    void deflateTail();
    void forgetInflated() const { m_inflatedBlock = kNone; }

    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t m_blockBytes;
    std::vector<uint64_t>
        m_starts;                // start of each line in the text of all lines; one more entry marks the end
    std::vector<Block> m_blocks; // the lines before m_tailFirstLine
    std::string m_tail;          // the lines from m_tailFirstLine on, as text
    size_t m_tailFirstLine = 0;
    mutable std::string m_inflated; // the text of block m_inflatedBlock
    mutable size_t m_inflatedBlock = kNone;
    int m_published = 0;
    QString m_heading;
};

} // namespace sw::results
